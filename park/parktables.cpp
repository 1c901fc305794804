/*
 * Holds the park database's schema as data and brings a connected database up to it. Functions in
 * the tables namespace build column lists from small helpers; parkTables and parkIndexes gather
 * them, and ensureParkTables applies them, tables first and then the missing indexes. The view
 * functions return SELECT texts that ensureParkViews installs after the ENGCAPITAL function, which
 * the entry-card view calls. The views read these tables by name, so the tables have to be in
 * place before the views are created, and a renamed column has to be followed through the index
 * list and the view texts.
 */
#include "park/parktables.h"

#include "core/tfsdm.h"
#include "park/girisduzeltme.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // Text is the one kind that carries a length here, in characters; col passes 0 for the others.
    // A code copied between tables has to fit the narrower column, so widths of related columns
    // are best changed together.
    ColumnDef text(const QString &name, int length) { return { name, ColumnKind::Text, length }; }
    ColumnDef col(const QString &name, ColumnKind kind) { return { name, kind, 0 }; }
    ColumnDef integer(const QString &name) { return col(name, ColumnKind::Integer); }
    ColumnDef small(const QString &name) { return col(name, ColumnKind::SmallInt); }
    // Money, rates and counts of money are double precision, as in the standard tables: cents stay
    // exact through every engine, and sums are rounded with Yuvarla2 where the park rounds.
    ColumnDef money(const QString &name) { return col(name, ColumnKind::Float); }
    ColumnDef date(const QString &name) { return col(name, ColumnKind::DateTime); }
    ColumnDef flag(const QString &name) { return col(name, ColumnKind::Boolean); }

    // Appends stem1 to stemN to the end of the list, counting from 1: stem URUNFREE with count 4
    // gives URUNFREE1, URUNFREE2, URUNFREE3 and URUNFREE4. The place of the call among the other
    // appends therefore fixes where the columns stand in the table. A count of 0 adds nothing.
    void numbered(QList<ColumnDef> &columns, const QString &stem, int count)
    {
        for (int i = 1; i <= count; ++i)
            columns << integer(stem + QString::number(i));
    }

} // namespace

// Ties each card person type to its Turkish label and to the name of the GIRIS column that counts
// it. The third value is a plain string that the compiler cannot check, so renaming one of those
// eight columns in giris() means changing it here too. The order is the same as that of the
// KISITIP codes 1 to 8 in girisKartViewSql.
QList<KartKisiTipiInfo> kartKisiTipleri()
{
    return { { KisiYetiskin, u"Yetişkin"_s, u"TKISI"_s }, { KisiCocuk, u"Çocuk"_s, u"TCCK"_s },
        { KisiMenuluYetiskin, u"Menülü Yetişkin"_s, u"TKISIM"_s },
        { KisiMenuluCocuk, u"Menülü Çocuk"_s, u"TCCKM"_s },
        { KisiFreeYetiskin, u"Free Yetişkin"_s, u"TFREEKISI"_s },
        { KisiFreeCocuk, u"Free Çocuk"_s, u"TFREECCK"_s },
        { KisiFreeMenuluYetiskin, u"Free Menülü Yetişkin"_s, u"TFREEKISIM"_s },
        { KisiFreeMenuluCocuk, u"Free Menülü Çocuk"_s, u"TFREECCKM"_s } };
}

namespace tables {

    // One row is one entry, which may own several GIRISKART rows through GIRISID. GIRISID is a
    // plain integer and not AutoInc, so the code that inserts a row has to supply the number.
    // Amounts stand beside their own currency and rate columns: VPARA with VDOVIZ and VKUR, for
    // instance, apart from DOVIZ and KUR.
    TableDef giris()
    {
        return { u"GIRIS"_s,
            { integer(u"GIRISID"_s), text(u"DURUM"_s, 15), integer(u"GIRISTURID"_s),
                integer(u"ACENTAID"_s), date(u"ILKTARIH"_s), date(u"SONTARIH"_s), date(u"SAAT"_s),
                text(u"AD"_s, 50), text(u"SOYAD"_s, 50), text(u"SEHIR"_s, 50), text(u"UYRUK"_s, 5),
                integer(u"ULKEID"_s),
                // An online ticket's passport number and code are kept here as well.
                text(u"VATNO"_s, 20), text(u"ADRES"_s, 200), text(u"VOUCHER"_s, 50),
                integer(u"TKISI"_s), integer(u"TCCK"_s), integer(u"TKISIM"_s), integer(u"TCCKM"_s),
                integer(u"TFREEKISI"_s), integer(u"TFREECCK"_s), integer(u"TFREEKISIM"_s),
                integer(u"TFREECCKM"_s), integer(u"TOPKISI"_s), integer(u"TOPCCK"_s),
                small(u"TKISIKART"_s), small(u"TCCKKART"_s), small(u"TKISIKARTM"_s),
                small(u"TCCKKARTM"_s), money(u"FKISI"_s), money(u"FCCK"_s), money(u"FKISIM"_s),
                money(u"FCCKM"_s), money(u"TKISITUTAR"_s), money(u"TCCKTUTAR"_s),
                money(u"TKISIMENU"_s), money(u"TCCKMENU"_s), money(u"DTUTAR"_s),
                money(u"KISIIND"_s), money(u"CCKIND"_s), money(u"TDTUTAR"_s), text(u"DOVIZ"_s, 5),
                money(u"KUR"_s), money(u"TTUTAR"_s), money(u"TUTAR"_s), money(u"VPARA"_s),
                text(u"VDOVIZ"_s, 5), money(u"VKUR"_s), money(u"PUSTU"_s), text(u"PDOVIZ"_s, 5),
                text(u"MENUDOVIZ"_s, 15), money(u"MENUKUR"_s), text(u"YETKILI"_s, 15),
                integer(u"FATID"_s), date(u"EDIT_DATE"_s), integer(u"EDIT_USERID"_s) } };
    }

    // One row is one card for one day or period. GIRISID leads to the entry, PUYENO to a member in
    // PUYE, and KISITIP holds the code that girisKartViewSql turns into a label. A card has two
    // numbers, KARTNO and GKARTNO, and both are indexed because a card can be looked up by either.
    TableDef girisKart()
    {
        // The columns are collected in a list instead of being returned directly, because numbered
        // has to append to it between the fixed columns and the edit stamp.
        QList<ColumnDef> c { col(u"GIRISKARTID"_s, ColumnKind::AutoInc), date(u"ILKTARIH"_s),
            date(u"SONTARIH"_s), integer(u"GIRISID"_s), text(u"KARTNO"_s, 25),
            text(u"GKARTNO"_s, 25), small(u"KISI"_s), small(u"CCK"_s), small(u"BAYAN"_s),
            small(u"MENU"_s), integer(u"KISITIP"_s), integer(u"ACENTAID"_s), integer(u"PUYENO"_s),
            small(u"GIRDI"_s), small(u"CIKTI"_s), text(u"GSAAT"_s, 5), text(u"CSAAT"_s, 5),
            integer(u"KBLOKE"_s), text(u"IPTALKARTNO"_s, 25), text(u"KARTSERINO"_s, 50) };
        numbered(c, u"URUNFREE"_s, 4);
        c << date(u"EDIT_DATE"_s) << integer(u"EDIT_USERID"_s);
        return { u"GIRISKART"_s, c };
    }

    // The folio header, with KNO as the number that REZKISI rows refer to. DURUM is a single
    // character here, unlike the 15 character DURUM of GIRIS, so state values of the two tables
    // are not interchangeable.
    TableDef res()
    {
        return { u"RES"_s,
            { integer(u"KNO"_s), date(u"KTARIHI"_s), integer(u"FOLYOIND"_s), text(u"DURUM"_s, 1),
                integer(u"ACENTAID"_s), date(u"CITARIHI"_s), date(u"COUTTARIHI"_s),
                integer(u"KISI"_s), text(u"PAN"_s, 5), text(u"ODANO"_s, 15),
                integer(u"FIYATKODU"_s), money(u"DOVIZKURU"_s), text(u"KONAKLAMA"_s, 15),
                text(u"KYAPAN"_s, 15), integer(u"FTIPI"_s), integer(u"ODA"_s), text(u"MADI1"_s, 50),
                integer(u"FIYATTIPIID"_s), money(u"HLIMITI"_s),
                // The voucher number an invoice of the folio cites as its order reference.
                text(u"VNO"_s, 15) } };
    }

    // A person on a folio. REZKISIID is generated by the database and is the value that FOLYOISL
    // keeps in RECID, so the person has to be inserted before any posting can point to it. AD and
    // SOYAD take 30 characters against 50 in GIRIS, which matters when a name is carried over from
    // an entry.
    TableDef rezKisi()
    {
        return { u"REZKISI"_s,
            { col(u"REZKISIID"_s, ColumnKind::AutoInc), integer(u"SIRA"_s), integer(u"KNO"_s),
                integer(u"MID"_s), text(u"MKARTNO"_s, 25), date(u"CITARIHI"_s),
                date(u"COUTTARIHI"_s), date(u"CISAAT"_s), date(u"COUTSAAT"_s), flag(u"CI"_s),
                flag(u"CO"_s), text(u"KTIPI"_s, 15), integer(u"YAS"_s), text(u"KYAPAN"_s, 15),
                date(u"KTARIH"_s), text(u"GELISEKLE"_s, 15), text(u"AD"_s, 30),
                text(u"SOYAD"_s, 30), flag(u"GIZLI"_s), money(u"KLIMITI"_s), text(u"VIP"_s, 50),
                text(u"TELEFON"_s, 50), date(u"ADD_DATE"_s), integer(u"ADD_USERID"_s),
                integer(u"PFOLYOTURID"_s) } };
    }

    // Park data that extends a REZKISI row, linked by REZKISIID, and ties the person to an entry
    // and a card. The generated key is REZKISIAQUPARKID, which does not follow the table's name.
    // Views join this table with an outer join, so a person without such a row still appears, with
    // NULL park columns.
    TableDef rezKisiVirodora()
    {
        QList<ColumnDef> c { col(u"REZKISIAQUPARKID"_s, ColumnKind::AutoInc),
            integer(u"REZKISIID"_s), integer(u"GIRISID"_s), integer(u"GIRISKARTID"_s),
            text(u"GKARTNO"_s, 25), small(u"BLOKE"_s), integer(u"PUYENO"_s),
            integer(u"PFOLYOTURID"_s) };
        // Two parallel sets, URUNFREE1 to 4 and URUNFREEKALAN1 to 4, so the same number names a
        // pair. Both counts have to stay equal for that pairing to hold.
        numbered(c, u"URUNFREE"_s, 4);
        numbered(c, u"URUNFREEKALAN"_s, 4);
        c << small(u"MENU"_s) << date(u"ADD_DATE"_s) << text(u"VATNO"_s, 11);
        return { u"REZKISIVIRODORA"_s, c };
    }

    // One row is one posting on a folio. RECID holds a REZKISIID although it is a Float column; a
    // double represents every 32 bit integer exactly, so comparing the two for equality works. A
    // FATID of NULL or 0 means the line is not yet on an invoice. BORC is signed: the uninvoiced
    // view negates the sum of the department 91 lines to show what was collected.
    TableDef folyoIsl()
    {
        return { u"FOLYOISL"_s,
            { col(u"COUNTER"_s, ColumnKind::AutoInc), integer(u"FOLYONO"_s), integer(u"ILKKNO"_s),
                date(u"TARIH"_s), date(u"SAAT"_s), text(u"ENO"_s, 15),
                col(u"RECID"_s, ColumnKind::Float), text(u"KISINO"_s, 1), integer(u"CARIID"_s),
                text(u"DEPT"_s, 5), text(u"GELIRGRUBU"_s, 5), text(u"NOTE"_s, 60), money(u"BORC"_s),
                text(u"DOVIZKODU"_s, 5), money(u"DOVIZTUTAR"_s), text(u"IADE"_s, 1),
                integer(u"IT"_s), integer(u"FATID"_s), text(u"YETKILI"_s, 15),
                col(u"ADISYON"_s, ColumnKind::Float),
                // Columns of the shared folio model that the park code does not write.
                money(u"YIYECEK"_s), money(u"ICECEK"_s), date(u"TTARIH"_s), date(u"TSAAT"_s),
                money(u"INDTUTAR"_s), text(u"TBILGI"_s, 50), integer(u"REZYAPANID"_s),
                integer(u"IKSSURE"_s), text(u"KIMLIK"_s, 25), integer(u"CARIISLID"_s),
                integer(u"AVANSCARIISLID"_s), integer(u"USERID"_s), integer(u"SUBEID"_s),
                small(u"IPTAL"_s), text(u"GONDERENDEPT"_s, 5), small(u"YAZDIR"_s),
                integer(u"STOKID"_s), col(u"ADET"_s, ColumnKind::Float),
                col(u"STOKADET"_s, ColumnKind::Float), text(u"GRSKODU"_s, 15) } };
    }

    // The invoice header. FATID is supplied by the inserting code, and the same number is then
    // stored in OTEL_FATISL, FOLYOISL, GIRIS and PUYEM, so it ties the lines, the postings and the
    // source of the invoice together. PUYEMID, PACENTAID and PGIRISID refer to the membership,
    // agency or entry.
    TableDef otelFatura()
    {
        return { u"OTEL_FATURA"_s,
            { integer(u"FATID"_s), text(u"FATNO"_s, 50), text(u"FATSERINO"_s, 1),
                integer(u"FISDURUMID"_s), integer(u"FISTURID"_s), integer(u"CARIID"_s),
                integer(u"CARITURID"_s), text(u"TURADI"_s, 20), text(u"UNVANI"_s, 100),
                text(u"ADRES1"_s, 100), text(u"ADRES2"_s, 100), text(u"ADRES3"_s, 100),
                text(u"ULKEKODU"_s, 50), text(u"VD"_s, 30), text(u"VDNO"_s, 20), date(u"TARIH"_s),
                date(u"SAAT"_s), date(u"VADE"_s), text(u"ACIKLAMA"_s, 250), text(u"OZELKOD1"_s, 50),
                text(u"OZELKOD2"_s, 50), money(u"INDORAN"_s), money(u"INDTUTAR"_s),
                text(u"DOVIZ"_s, 5), money(u"KUR"_s), money(u"TOPLAM"_s), money(u"KDV"_s),
                money(u"GTOPLAM"_s), money(u"DGTOPLAM"_s), money(u"DV"_s), money(u"CLTOPLAM"_s),
                money(u"SATIRIND"_s), text(u"ODEMESEKLI"_s, 250), text(u"ODEMEYONTEMI"_s, 50),
                integer(u"SUBEID"_s), integer(u"MFATID"_s), flag(u"ERPDURUM"_s),
                flag(u"BAVELDURUM"_s), integer(u"EFATURADURUM"_s), integer(u"EDEVLETDURUM"_s),
                text(u"EDEVLET_ILETIMYONTEMI"_s, 50), integer(u"EFATTURU"_s), text(u"EFATNO"_s, 50),
                text(u"EFATURA_PKUTUSU"_s, 500), text(u"UUID"_s, 38), text(u"SIPARISNO"_s, 1000),
                date(u"SIPARISTARIHI"_s), text(u"IRSALIYENO"_s, 100), text(u"KDVSIZLIKKODU"_s, 20),
                text(u"KDVACIKLAMA"_s, 100), text(u"EFATURAACIKLAMA"_s, 250),
                text(u"EFATURAACIKLAMA2"_s, 250), text(u"EFATURA_KABULREDNOTU"_s, 250),
                text(u"WEB"_s, 100), text(u"EMAIL"_s, 50), text(u"YETKILI"_s, 20),
                text(u"TEL"_s, 20), text(u"FAX"_s, 20), integer(u"TREZ"_s), integer(u"TODA"_s),
                integer(u"TODAGECE"_s), integer(u"TKISI"_s), integer(u"TKISIGECE"_s),
                integer(u"PUYEMID"_s), integer(u"PACENTAID"_s), integer(u"PGIRISID"_s),
                integer(u"PFATTURID"_s), date(u"ADD_DATE"_s), integer(u"ADD_USERID"_s),
                date(u"EDIT_DATE"_s), integer(u"EDIT_USERID"_s), date(u"DEL_DATE"_s),
                integer(u"DEL_USERID"_s) } };
    }

    // Lines of an invoice, found by FATID; the generated FATISLID identifies the single line. KDV
    // and TEVKIFATORANI use col with Float where the amounts use money. Both give the same column
    // kind, so the choice of helper tells the reader which columns are amounts and changes nothing
    // in the database.
    TableDef otelFatIsl()
    {
        return { u"OTEL_FATISL"_s,
            { col(u"FATISLID"_s, ColumnKind::AutoInc), integer(u"FATID"_s),
                text(u"ACIKLAMA"_s, 250), integer(u"KNO"_s), text(u"DEPT"_s, 15),
                text(u"GELIRGRUP"_s, 15), col(u"KDV"_s, ColumnKind::Float), money(u"TUTAR"_s),
                text(u"DOVIZ"_s, 5), money(u"KUR"_s), money(u"DTUTAR"_s), money(u"INDIRIM"_s),
                col(u"TEVKIFATORANI"_s, ColumnKind::Float), text(u"KDVACIKLAMA"_s, 100),
                text(u"KDVSIZLIKKODU"_s, 20), text(u"TEVKANUNKODU"_s, 20),
                text(u"TEVKANUNACIKLAMA"_s, 200) } };
    }

    // A row describes a range of card numbers from BASLANGIC to BITIS. Both ends are text, so the
    // database compares them character by character: '9' sorts after '10', and a range behaves as
    // a numeric one when its numbers have equal length.
    TableDef kartlar()
    {
        return { u"KARTLAR"_s,
            { col(u"KARTLARID"_s, ColumnKind::AutoInc), text(u"TUR1"_s, 50), text(u"TUR2"_s, 50),
                text(u"BASLANGIC"_s, 25), text(u"BITIS"_s, 25), text(u"YETKILI"_s, 15),
                date(u"TARIH"_s) } };
    }

    // Lost cards are matched by the card number itself, as the row holds no GIRISKARTID. KARTNO is
    // 50 wide here and 25 in GIRISKART.
    TableDef kayipKart()
    {
        return { u"KAYIPKART"_s,
            { col(u"KAYIPKARTID"_s, ColumnKind::AutoInc), text(u"KARTNO"_s, 50), date(u"TARIH"_s),
                date(u"SAAT"_s), text(u"YETKILI"_s, 15), text(u"ACIKLAMA"_s, 50) } };
    }

    TableDef pKartTip()
    {
        return { u"PKARTTIP"_s,
            { integer(u"PKARTTIPID"_s), integer(u"KARTTIPID"_s), text(u"KARTTIPADI"_s, 50) } };
    }

    // An agency with its entry prices, currencies and invoice details. ISMUNF marks a walk-in
    // agency; girisKartViewSql checks it first and falls back on the name in UNVANI, so either one
    // is enough for the view to report a walk-in.
    TableDef pAcenta()
    {
        QList<ColumnDef> c { integer(u"ACENTAID"_s), text(u"KODU"_s, 15), text(u"UNVANI"_s, 40),
            text(u"DOVIZ"_s, 15), text(u"MENUDOVIZ"_s, 15), money(u"GKISIUCRET"_s),
            money(u"GCCKUCRET"_s), money(u"GMKISIUCRET"_s), money(u"GMCCKUCRET"_s),
            small(u"KARALISTE"_s), flag(u"ISMUNF"_s) };
        numbered(c, u"URUNFREE"_s, 4);
        // Age limits shown by the agency lookups, the due days of agency invoices, address and tax.
        c << integer(u"BBKYASLIMIT"_s) << integer(u"KCCKYASLIMIT"_s) << integer(u"BCCKYASLIMIT"_s)
          << integer(u"VADEGUN"_s) << text(u"ADRES1"_s, 100) << text(u"ADRES2"_s, 100)
          << text(u"ADRES3"_s, 100) << text(u"VD"_s, 30) << text(u"VDNO"_s, 20)
          << text(u"EMAIL"_s, 50) << text(u"YETKILI"_s, 50) << text(u"WEB"_s, 100);
        return { u"PACENTA"_s, c };
    }

    // A department, identified by KODU, which postings store in FOLYOISL.DEPT with the same width
    // of 5. TUR decides whether its postings can be invoiced: the uninvoiced view takes
    // departments whose TUR is 'B'.
    TableDef depart()
    {
        // The store columns hold DEPO keys; the split columns pair a share (S) with the
        // department (D) it goes to.
        QList<ColumnDef> c { text(u"KODU"_s, 5), text(u"ADI"_s, 50), text(u"TUR"_s, 1),
            text(u"STDGELIRGRUBU"_s, 5), integer(u"DEPOY"_s), integer(u"DEPOI"_s),
            col(u"KDV"_s, ColumnKind::Float), text(u"MUHKODU"_s, 25), text(u"MUHKODUYIYECEK"_s, 25),
            text(u"MUHKODUICECEK"_s, 25), text(u"GRUBU"_s, 15), small(u"AI"_s),
            col(u"IND"_s, ColumnKind::Float), small(u"YI"_s) };
        // Six stems give twelve columns in pairs: Y1 becomes Y1S, a Float share, and Y1D, a
        // department code as wide as KODU. Widening KODU means widening these D columns as well.
        for (const QString &stem : { u"Y1"_s, u"Y2"_s, u"I1"_s, u"I2"_s, u"D1"_s, u"D2"_s })
            c << col(stem + u'S', ColumnKind::Float) << text(stem + u'D', 5);
        c << text(u"INGDEPADI"_s, 50) << text(u"ISLEMTURU"_s, 15)
          << text(u"TUMGELIRGRUBU"_s, 250)
          // The branch whose invoices may carry the department.
          << integer(u"SUBEID"_s);
        return { u"DEPART"_s, c };
    }

    // A revenue group, joined to postings by KODU. KDV is a percentage and not a factor: with 20,
    // the uninvoiced view divides by 1 + 20 / 100 = 1.2.
    TableDef gelirGrup()
    {
        return { u"GELIRGRUP"_s,
            { text(u"KODU"_s, 5), text(u"ADI"_s, 50), col(u"KDV"_s, ColumnKind::Float),
                // The accounting codes the accounting export writes for the group.
                text(u"MASMERKODU"_s, 50), text(u"MASMERKDVKODU"_s, 50), text(u"MUHHESAP1"_s, 50),
                text(u"KDVMUHHESAPKODU"_s, 50) } };
    }

    // Tickets sold online. PROMKODU carries meaning by character position, which
    // onlineBiletViewSql takes apart, so the format of the code and that view depend on each
    // other. ONLINEBILETID, not the separate id column, is what GIRISPROM refers to. The lower
    // case names are real column names and have to be spelled this way.
    TableDef onlineBilet()
    {
        return { u"ONLINEBILET"_s,
            { integer(u"ONLINEBILETID"_s), text(u"PROMKODU"_s, 50), integer(u"GIRISHAKKI"_s),
                integer(u"KULLANILAN"_s), integer(u"KALAN"_s), date(u"timestamp"_s),
                small(u"DIRTY"_s), integer(u"id"_s), text(u"tcno_passport"_s, 50),
                text(u"name"_s, 50), text(u"surname"_s, 50), text(u"email"_s, 50),
                text(u"address"_s, 50), text(u"country"_s, 50), text(u"city"_s, 50) } };
    }

    TableDef webOrders()
    {
        return { u"WEBORDERS"_s,
            { integer(u"id"_s), text(u"name"_s, 50), text(u"surname"_s, 50),
                integer(u"num_guests"_s), money(u"price"_s) } };
    }

    // A promotion code and its use. GIRISID is the entry that gave the code, KULGIRISID the entry
    // that used it; swapping them would turn the two halves of girisPromViewSql around.
    // ONLINEBILETID ties the row to an online ticket.
    TableDef girisProm()
    {
        return { u"GIRISPROM"_s,
            { integer(u"GIRISPROMID"_s), integer(u"GIRISID"_s), text(u"GIRISPROMKODU"_s, 50),
                date(u"KULTARIH"_s), col(u"ORAN"_s, ColumnKind::Float), integer(u"KULGIRISID"_s),
                integer(u"ONLINEBILETID"_s), integer(u"WEBORDERSID"_s) } };
    }

    // BASLANGIC and BITIS are text here too, so a code range follows character order, as in
    // KARTLAR.
    TableDef promosyon()
    {
        return { u"PROMOSYON"_s,
            { integer(u"PROMID"_s), text(u"GRUP1"_s, 50), text(u"GRUP2"_s, 50),
                text(u"BASLANGIC"_s, 50), text(u"BITIS"_s, 50), integer(u"SAYISI"_s),
                integer(u"MINGECERLIGUN"_s), integer(u"MAXGECERLIGUN"_s),
                integer(u"GIRISHAKKISAYISI"_s), integer(u"ACENTAID"_s) } };
    }

    TableDef pUyeGrup()
    {
        return { u"PUYEGRUP"_s,
            { integer(u"PUYEGRUPID"_s), text(u"PUYEGRUP"_s, 50), integer(u"PUYETIPIID"_s) } };
    }

    // A price is described by PUYETIPIID, PUYEGRUPID and PUYESUREID, the same three ids that a
    // PUYE row carries, together with TUR and KISINO.
    TableDef pUyeFiyat()
    {
        return { u"PUYEFIYAT"_s,
            { integer(u"PUYEFIYATID"_s), integer(u"PUYETIPIID"_s), integer(u"PUYEGRUPID"_s),
                integer(u"PUYESUREID"_s), text(u"TUR"_s, 50), integer(u"KISINO"_s),
                money(u"TUTAR"_s) } };
    }

    // The membership as a whole: its dates, head counts, amounts and invoice. The persons in it
    // are PUYE rows that share its PUYEMID, so a membership can have several cards.
    TableDef pUyem()
    {
        return { u"PUYEM"_s,
            { integer(u"PUYEMID"_s), text(u"DURUM"_s, 15), text(u"ADI"_s, 50),
                text(u"SOYADI"_s, 50), text(u"TCKIMLIKNO"_s, 11), text(u"ADRES1"_s, 100),
                text(u"ADRES2"_s, 100), text(u"REF1"_s, 50), text(u"REF2"_s, 50),
                text(u"EKBILGI"_s, 250), integer(u"PUYEGRUPID"_s), date(u"UYELIKTARIHI"_s),
                date(u"BITISTARIHI"_s), integer(u"ESAS"_s), integer(u"ES"_s), integer(u"CCK1"_s),
                integer(u"CCK2"_s), integer(u"BEBEK"_s), money(u"TLTOPLAM"_s),
                col(u"INDORAN"_s, ColumnKind::Float), money(u"INDIRIM"_s), money(u"GTOPLAM"_s),
                money(u"VPARA"_s), text(u"VDOVIZ"_s, 5), money(u"PUSTU"_s), money(u"VKUR"_s),
                integer(u"FATID"_s) } };
    }

    // One person of a membership. PUYENO is the number that cards in GIRISKART and park data in
    // REZKISIVIRODORA refer to, while PUYEMID leads back to the membership. UYELIKTARIHI,
    // BITISTARIHI and DURUM exist in both tables, so a change to one does not reach the other by
    // itself.
    TableDef pUye()
    {
        return { u"PUYE"_s,
            { integer(u"PUYENO"_s), integer(u"PUYEMID"_s), text(u"DURUM"_s, 15),
                integer(u"KISINO"_s), date(u"UYELIKTARIHI"_s), date(u"BITISTARIHI"_s),
                text(u"KARTNO"_s, 25), integer(u"PRESIMID"_s), text(u"ADI"_s, 50),
                text(u"SOYADI"_s, 50), text(u"MESLEK"_s, 50), text(u"CINSIYETI"_s, 10),
                text(u"MHALI"_s, 10), date(u"EVLILIKYILDONUMU"_s), text(u"DYERI"_s, 50),
                date(u"DTARIHI"_s), text(u"KANGRUBU"_s, 10), text(u"EVADRES0"_s, 100),
                text(u"EVADRES1"_s, 100), text(u"EVILCE"_s, 50), text(u"EVIL"_s, 50),
                text(u"EVPKODU"_s, 10), text(u"EVTEL"_s, 20), text(u"EVFAX"_s, 20),
                text(u"FIRMA"_s, 100), text(u"GOREVI"_s, 50), text(u"ISADRES0"_s, 100),
                text(u"ISADRES1"_s, 100), text(u"ISILCE"_s, 50), text(u"ISIL"_s, 50),
                text(u"ISPKODU"_s, 10), text(u"ISTEL"_s, 20), text(u"ISFAX"_s, 20),
                text(u"CEPTEL"_s, 20), text(u"ARACTEL"_s, 20), text(u"YAZISMA"_s, 10),
                text(u"EMAIL1"_s, 50), text(u"EMAIL2"_s, 50), text(u"EKBILGI1"_s, 250),
                text(u"EKBILGI2"_s, 250), col(u"POSIND"_s, ColumnKind::Float),
                integer(u"GIRISKARTID"_s), integer(u"PMUSTERIID"_s), money(u"TUTAR"_s),
                small(u"BASILDI"_s), text(u"KARTSERINO"_s, 50), integer(u"PUYETIPIID"_s),
                integer(u"PUYEGRUPID"_s), integer(u"PUYESUREID"_s) } };
    }

    // A member's picture, in a row of its own so that reading PUYE does not bring the blob along.
    // The link runs both ways: PUYENO here and PRESIMID in PUYE. PRESIMID is generated, so the
    // picture has to be inserted before its number can be written to the member.
    TableDef pResim()
    {
        return { u"PRESIM"_s,
            { col(u"PRESIMID"_s, ColumnKind::AutoInc), col(u"RESIM"_s, ColumnKind::Blob),
                integer(u"PUYENO"_s) } };
    }

    // KODU has the same width of 5 as GIRIS.UYRUK.
    TableDef uyruk()
    {
        return { u"UYRUK"_s, { integer(u"UYRUKID"_s), text(u"KODU"_s, 5), text(u"ADI"_s, 50) } };
    }

    // GIRIS.SEHIR is text of the same width as ADI and not a SEHIRID.
    TableDef sehir() { return { u"SEHIR"_s, { integer(u"SEHIRID"_s), text(u"ADI"_s, 50) } }; }

    TableDef stok()
    {
        return { u"STOK"_s,
            { integer(u"STOKID"_s), text(u"KODU"_s, 25), text(u"ADI"_s, 100),
                text(u"TURU"_s, 15) } };
    }

    TableDef pFatTur()
    {
        return { u"PFATTUR"_s, { integer(u"PFATTURID"_s), text(u"ACIKLAMA"_s, 50) } };
    }

    TableDef pFolyoTur()
    {
        return { u"PFOLYOTUR"_s, { integer(u"PFOLYOTURID"_s), text(u"ACIKLAMA"_s, 50) } };
    }

    // A key is held while REZKISIID names a person; NULL and 0 both mean that nobody has it.
    // SATILABILIR is a small integer and not a flag because anahtarDurumViewSql sums it, and SQL
    // Server's SUM does not accept bit columns.
    TableDef pAnahtar()
    {
        return { u"PANAHTAR"_s,
            { col(u"PANAHTARID"_s, ColumnKind::AutoInc), text(u"ANAHTARNO"_s, 15),
                text(u"BLOK"_s, 15), text(u"DURUM"_s, 15), small(u"SATILABILIR"_s),
                date(u"VERTARIH"_s), integer(u"REZKISIID"_s), small(u"PSUBEID"_s) } };
    }

    TableDef pMislTur()
    {
        return { u"PMISLTUR"_s,
            { integer(u"PMISLTURID"_s), text(u"KODU"_s, 15), text(u"ACIKLAMA"_s, 50) } };
    }

    TableDef pMenu()
    {
        return { u"PMENU"_s, { integer(u"PMENUID"_s), text(u"KODU"_s, 25), text(u"ADI"_s, 100) } };
    }

    TableDef piknikMenu()
    {
        return { u"PIKNIKMENU"_s,
            { integer(u"PIKNIKMENUID"_s), text(u"KODU"_s, 25), text(u"ADI"_s, 100) } };
    }

    // The list that ensureParkTables walks. A definition written above creates nothing until it is
    // added here. The definitions hold names and columns without foreign keys, so the order of the
    // list carries no dependency.
    QList<TableDef> parkTables()
    {
        return { giris(), girisKart(), res(), rezKisi(), rezKisiVirodora(), folyoIsl(),
            otelFatura(), otelFatIsl(), kartlar(), kayipKart(), pKartTip(), pAcenta(), depart(),
            gelirGrup(), onlineBilet(), webOrders(), girisProm(), promosyon(), pUyeGrup(),
            pUyeFiyat(), pUyem(), pUye(), uyruk(), sehir(), stok(), pFatTur(), pFolyoTur(),
            pAnahtar(), pMislTur(), pMenu(), piknikMenu(), pResim() };
    }

    // Each entry gives the index name, the table and the key columns. ensureParkTables tests for
    // existence by name, so changing the columns under an old name leaves databases that already
    // have that index as they are; a changed key needs a new name to reach them.
    QList<IndexDef> parkIndexes()
    {
        // Column order matters in the compound keys. An index on KARTNO and ILKTARIH serves a
        // search by card number, alone or with a day, but not one by day alone, which is why
        // ILKTARIH also has an index of its own.
        return {
            // A card read: today's card, its lost-card row, its folio person and park data.
            { u"IX_GIRISKART_KARTNO"_s, u"GIRISKART"_s, { u"KARTNO"_s, u"ILKTARIH"_s } },
            { u"IX_GIRISKART_GKARTNO"_s, u"GIRISKART"_s, { u"GKARTNO"_s } },
            // A card in use today by its second number: by number and day, not all of the day.
            { u"IX_GIRISKART_GKARTNO_ILKTARIH"_s, u"GIRISKART"_s, { u"GKARTNO"_s, u"ILKTARIH"_s } },
            { u"IX_GIRISKART_ILKTARIH"_s, u"GIRISKART"_s, { u"ILKTARIH"_s } },
            // The daily preparation carries a member's card once: its card of the new day.
            { u"IX_GIRISKART_PUYENO"_s, u"GIRISKART"_s, { u"PUYENO"_s, u"ILKTARIH"_s } },
            { u"IX_GIRISKART_GIRISID"_s, u"GIRISKART"_s, { u"GIRISID"_s } },
            { u"IX_KAYIPKART_KARTNO"_s, u"KAYIPKART"_s, { u"KARTNO"_s } },
            { u"IX_REZKISI_MKARTNO"_s, u"REZKISI"_s, { u"MKARTNO"_s } },
            { u"IX_REZKISI_KNO"_s, u"REZKISI"_s, { u"KNO"_s } },
            { u"IX_REZKISIVIRODORA_REZKISIID"_s, u"REZKISIVIRODORA"_s, { u"REZKISIID"_s } },
            { u"IX_REZKISIVIRODORA_GKARTNO"_s, u"REZKISIVIRODORA"_s, { u"GKARTNO"_s } },
            // A balance sums the lines of one person; folio screens list the lines of one folio.
            { u"IX_FOLYOISL_RECID"_s, u"FOLYOISL"_s, { u"RECID"_s } },
            { u"IX_FOLYOISL_FOLYONO"_s, u"FOLYOISL"_s, { u"FOLYONO"_s } },
            { u"IX_FOLYOISL_FATID"_s, u"FOLYOISL"_s, { u"FATID"_s } },
            // A department's code is checked for postings before it is deleted or changed.
            { u"IX_FOLYOISL_DEPT"_s, u"FOLYOISL"_s, { u"DEPT"_s } },
            // The daily and season folios are found by room code, state and day.
            { u"IX_RES_ODANO"_s, u"RES"_s, { u"ODANO"_s, u"DURUM"_s, u"CITARIHI"_s } },
            { u"IX_GIRIS_DURUM"_s, u"GIRIS"_s, { u"DURUM"_s, u"ILKTARIH"_s } },
            { u"IX_GIRIS_FATID"_s, u"GIRIS"_s, { u"FATID"_s } },
            { u"IX_OTEL_FATISL_FATID"_s, u"OTEL_FATISL"_s, { u"FATID"_s } },
            // The invoice list opens on a period of dates.
            { u"IX_OTEL_FATURA_TARIH"_s, u"OTEL_FATURA"_s, { u"TARIH"_s } },
            { u"IX_GIRISPROM_KODU"_s, u"GIRISPROM"_s, { u"GIRISPROMKODU"_s } },
            { u"IX_GIRISPROM_ONLINEBILETID"_s, u"GIRISPROM"_s, { u"ONLINEBILETID"_s } },
            { u"IX_ONLINEBILET_PROMKODU"_s, u"ONLINEBILET"_s, { u"PROMKODU"_s } },
            { u"IX_PUYE_KARTNO"_s, u"PUYE"_s, { u"KARTNO"_s } },
            // The keys a person holds, read at every key return; the key list is ordered by number.
            { u"IX_PANAHTAR_REZKISIID"_s, u"PANAHTAR"_s, { u"REZKISIID"_s, u"PSUBEID"_s } },
            { u"IX_PANAHTAR_ANAHTARNO"_s, u"PANAHTAR"_s, { u"ANAHTARNO"_s } },
            { u"IX_KARTLAR_TUR1"_s, u"KARTLAR"_s, { u"TUR1"_s, u"BASLANGIC"_s } },
        };
    }

} // namespace tables

// Can be run again on a database that is already set up: an index that exists is skipped, and new
// entries in the two lists are picked up on the next run.
void ensureParkTables(vp::sql::SqlConnection &connection)
{
    // All tables come before the first index, since an index can be created only on a table and
    // columns that exist.
    for (const TableDef &t : tables::parkTables())
        ensureTable(connection, t);
    for (const IndexDef &i : tables::parkIndexes()) {
        // The test looks for the name on the given table and does not compare columns. The loop
        // uses no result from runQuiet and moves on to the next definition.
        if (!connection.indexExists(i.table, i.name))
            connection.runQuiet(createIndexSql(i), false);
    }
}

// Lists entries with their cards: an entry with three cards gives three rows, and one without
// cards gives a single row whose K columns are NULL. When no agency matches, the member stands in
// for it: PUYENO 1205 becomes ACENTEKODU '1205' and the name comes from PUYE. ISMUNF is then 0,
// because both tests on the missing agency yield NULL and the CASE goes to ELSE. A KISITIP outside
// 1 to 8 leaves KISITURU NULL.
QString girisKartViewSql()
{
    // Adjacent literals are joined with nothing between them, so every piece except the last ends
    // in a space. Dropping one would run two SQL words together. NOLOCK lets the view read without
    // waiting for writers, at the price of seeing rows that are not yet committed.
    return u"SELECT G.GIRISID, G.DURUM, G.ACENTAID, G.ILKTARIH, G.SONTARIH, G.SAAT, G.AD, G.SOYAD, "_s
           u"G.TKISI, G.TCCK, G.TOPKISI, G.TKISIKART, G.TKISIKARTM, G.TCCKKARTM, G.TKISITUTAR, "_s
           u"G.TCCKTUTAR, G.TDTUTAR, G.DOVIZ, G.TTUTAR, G.YETKILI, G.VOUCHER, G.KUR, G.GIRISTURID, "_s
           u"G.VATNO, G.ADRES, G.FATID, K.GIRISKARTID, K.PUYENO, K.KARTNO, K.GKARTNO, K.GIRDI, "_s
           u"K.GSAAT, K.CIKTI, K.CSAAT, K.KISITIP, K.IPTALKARTNO, K.EDIT_USERID, K.EDIT_DATE, "_s
           u"CASE WHEN A.ACENTAID IS NULL THEN CONVERT(NVARCHAR(15), K.PUYENO) ELSE A.KODU END AS ACENTEKODU, "_s
           u"CASE WHEN A.ACENTAID IS NULL THEN ISNULL(P.ADI, '') + ISNULL(P.SOYADI, '') "_s
           u"ELSE A.UNVANI END AS ACENTEUNVANI, "_s
           // Walk-in agencies are named in any case and with or without Turkish letters: the
           // name is folded as the program folds keys before it is compared.
           u"CASE WHEN A.ISMUNF = 1 OR dbo.ENGCAPITAL(A.UNVANI) LIKE '%MUNFERIT%' "_s
           u"THEN 1 ELSE 0 END AS ISMUNF, "_s
           u"CASE K.KISITIP WHEN 1 THEN 'Kisi' WHEN 2 THEN 'Cocuk' WHEN 3 THEN 'Kisi Menulu' "_s
           u"WHEN 4 THEN 'Cocuk Menulu' WHEN 5 THEN 'Free Kisi' WHEN 6 THEN 'Free Cocuk' "_s
           u"WHEN 7 THEN 'Free Kisi Menulu' WHEN 8 THEN 'Free Cck Menulu' END AS KISITURU "_s
           u"FROM GIRIS G WITH(NOLOCK) "_s
           u"LEFT OUTER JOIN GIRISKART K WITH(NOLOCK) ON K.GIRISID = G.GIRISID "_s
           u"LEFT OUTER JOIN PACENTA A WITH(NOLOCK) ON A.ACENTAID = G.ACENTAID "_s
           u"LEFT OUTER JOIN PUYE P WITH(NOLOCK) ON P.PUYENO = K.PUYENO"_s;
}

// Takes the ticket code apart by position: 'GG' at the start means a daily ticket, character 3 is
// GUN, character 4 is Y or C and character 8 is L or M. For 'GG5Y123M' this gives G 'Gunluk', GUN
// '5', KISIM 1 and 0 in KISI, CCK and CCKM. A code shorter than 8 characters gives 0 in all four,
// as SUBSTRING then returns an empty string.
QString onlineBiletViewSql()
{
    // Builds one 0 or 1 column that is set when both characters match. At most one of the four
    // columns below can be 1, since their pairs of letters differ. The arguments go into the SQL
    // without escaping, so they have to be fixed literals as in these calls.
    auto person = [](const char16_t *kind, const char16_t *menu, const char16_t *name) {
        return u"CASE WHEN SUBSTRING(O.PROMKODU, 4, 1) = '"_s + QString::fromUtf16(kind)
            + u"' AND SUBSTRING(O.PROMKODU, 8, 1) = '"_s + QString::fromUtf16(menu)
            + u"' THEN 1 ELSE 0 END AS "_s + QString::fromUtf16(name);
    };
    // GIRIS is reached through KULGIRISID, the entry that used the ticket, and GIRISID is -1 while
    // there is none. SQL Server fixes the columns of O.* when the view is created, so a column
    // added to ONLINEBILET shows up only after the view is refreshed or created again, and its
    // name must not clash with one selected here.
    return u"SELECT O.*, GP.GIRISPROMKODU, ISNULL(G.GIRISID, -1) AS GIRISID, G.ILKTARIH, "_s
           u"CASE WHEN O.PROMKODU LIKE 'GG%' THEN 'Gunluk' ELSE '' END AS G, "_s
           u"SUBSTRING(O.PROMKODU, 3, 1) AS GUN, "_s
        + person(u"Y", u"L", u"KISI") + u", "_s + person(u"Y", u"M", u"KISIM") + u", "_s
        + person(u"C", u"L", u"CCK") + u", "_s + person(u"C", u"M", u"CCKM")
        + u" FROM ONLINEBILET O WITH(NOLOCK) "_s
          u"LEFT OUTER JOIN GIRISPROM GP WITH(NOLOCK) ON GP.ONLINEBILETID = O.ONLINEBILETID "_s
          u"LEFT OUTER JOIN GIRIS G WITH(NOLOCK) ON G.GIRISID = GP.KULGIRISID"_s;
}

// Counts the keys of each block. With 10 keys, 8 of them sellable and 3 held, the row reads
// KAPASITE 10, SATILABILIR 8, DOLU 3 and BOS 8 - 3 = 5. DOLU counts held keys whatever their
// SATILABILIR value is. A NULL SATILABILIR counts as 0.
QString anahtarDurumViewSql()
{
    // The expression is kept in a variable because it is needed twice: SQL does not let BOS refer
    // to the alias DOLU within the same select list.
    const QString dolu = u"SUM(CASE WHEN ISNULL(REZKISIID, 0) <> 0 THEN 1 ELSE 0 END)"_s;
    return u"SELECT BLOK, COUNT(*) AS KAPASITE, SUM(ISNULL(SATILABILIR, 0)) AS SATILABILIR, "_s
        + dolu + u" AS DOLU, SUM(ISNULL(SATILABILIR, 0)) - "_s + dolu
        + u" AS BOS FROM PANAHTAR WITH(NOLOCK) GROUP BY BLOK"_s;
}

// Shows both sides of a promotion by joining GIRIS twice, V for the entry that gave the code and K
// for the one that used it. The inner join on V leaves out a row whose giving entry does not
// exist, while the outer join on K keeps unused codes, with NULL in the KULL columns.
QString girisPromViewSql()
{
    return u"SELECT P.GIRISPROMID, P.GIRISPROMKODU, P.GIRISID, P.KULTARIH, P.ORAN, "_s
           u"P.KULGIRISID, P.ONLINEBILETID, P.WEBORDERSID, V.AD AS VERAD, V.SOYAD AS VERSOYAD, "_s
           u"V.ILKTARIH AS VERTARIH, K.AD AS KULLAD, K.SOYAD AS KULLSOYAD, "_s
           u"K.ILKTARIH AS KULLTARIH FROM GIRISPROM P WITH(NOLOCK) "_s
           u"INNER JOIN GIRIS V WITH(NOLOCK) ON V.GIRISID = P.GIRISID "_s
           u"LEFT OUTER JOIN GIRIS K WITH(NOLOCK) ON K.GIRISID = P.KULGIRISID"_s;
}

// One row per person, department and revenue group still to be invoiced. For postings of 120 in
// total at a KDV of 20, FATBORC is 120 and KDVSIZ is 120 / 1.2 = 100. VISATAHSILAT is worked out
// per person and repeats on each of that person's rows, so it must not be added up over them. The
// sums rely on one REZKISIVIRODORA row per person, as a second would count each posting twice. The
// tax number comes from the entry, then the park data, then the fixed fallback.
QString faturalanmamisHarcamalarViewSql()
{
    // A posting counts when it rounds to a cent or more (SQL Server's ROUND(BORC,2)<>0, written
    // so that every engine compares the same). Cards of the range 219 are the hotel's own.
    return u"SELECT V.PFOLYOTURID, "_s
           u"CASE G.GIRISTURID WHEN 2 THEN N'MÜNFERİT' WHEN 3 THEN N'Y.MÜNFERİT' "_s
           u"ELSE N'ACENTE' END AS TURADI, "_s
           u"K.REZKISIID, K.MKARTNO, V.GIRISID, G.ACENTAID, "_s
           u"ISNULL(K.AD, '') + ' ' + ISNULL(K.SOYAD, '') AS UNVANI, "_s
           u"CASE WHEN ISNULL(G.VATNO, '') <> '' THEN G.VATNO "_s
           u"WHEN ISNULL(V.VATNO, '') <> '' THEN V.VATNO ELSE '2222222222' END AS VATNO, "_s
           u"ISNULL(G.ADRES, '') AS ADRES, F.DEPT, GG.ADI, GG.KDV, "_s
           u"SUM(F.BORC) / (1 + GG.KDV / 100.0) AS KDVSIZ, SUM(F.BORC) AS FATBORC, "_s
           u"(SELECT -ISNULL(SUM(C.BORC), 0) FROM FOLYOISL C WITH(NOLOCK) "_s
           u"WHERE C.RECID = K.REZKISIID AND C.DEPT = '91') AS VISATAHSILAT, "_s
           u"K.CITARIHI AS TARIH "_s
           u"FROM FOLYOISL F WITH(NOLOCK) "_s
           u"INNER JOIN REZKISI K WITH(NOLOCK) ON K.REZKISIID = F.RECID "_s
           u"INNER JOIN DEPART D WITH(NOLOCK) ON D.KODU = F.DEPT "_s
           u"INNER JOIN GELIRGRUP GG WITH(NOLOCK) ON GG.KODU = F.GELIRGRUBU "_s
           u"LEFT OUTER JOIN REZKISIVIRODORA V WITH(NOLOCK) ON V.REZKISIID = K.REZKISIID "_s
           u"LEFT OUTER JOIN PFOLYOTUR P WITH(NOLOCK) ON P.PFOLYOTURID = V.PFOLYOTURID "_s
           u"LEFT OUTER JOIN GIRIS G WITH(NOLOCK) ON G.GIRISID = V.GIRISID "_s
           u"WHERE ABS(F.BORC) >= 0.005 AND ISNULL(F.FATID, 0) = 0 AND D.TUR = 'B' "_s
           u"AND ISNULL(K.MKARTNO, '') <> '' AND K.MKARTNO NOT LIKE '219%' "_s
           u"GROUP BY V.PFOLYOTURID, G.GIRISTURID, K.REZKISIID, K.MKARTNO, V.GIRISID, "_s
           u"G.ACENTAID, K.AD, K.SOYAD, G.VATNO, V.VATNO, G.ADRES, F.DEPT, GG.ADI, GG.KDV, "_s
           u"K.CITARIHI "_s
           u"HAVING SUM(F.BORC) > 0"_s;
}

// Needs the tables of parkTables in the database, because SQL Server resolves the tables and
// columns of a view when it creates it. The same holds for dbo.ENGCAPITAL, so the function has to
// be installed before QAQ_GIRISKART.
void ensureParkViews(TFSDM &sdm)
{
    // The entry-card view folds names with the server's ENGCAPITAL, which SQL Server keeps in
    // each database that calls it; the version names the connection, as the counter
    // procedure's does, so that the set-up database's copy keeps its own mark.
    sdm.RecreateDbFunction(u"1 "_s + sdm.DB.name(), u"ENGCAPITAL"_s,
        vp::sql::SqlConnection::engCapitalFunctionBody(), &sdm.DB, true);
    // The first argument is the version mark of the view's text, so an edit to the SELECT and a
    // new mark belong together.
    sdm.RecreateDbView(u"2"_s, u"QAQ_GIRISKART"_s, girisKartViewSql());
    // None of the five views reads another one, so their order among themselves is free.
    sdm.RecreateDbView(u"1"_s, u"QAQ_ONLINEBILET"_s, onlineBiletViewSql());
    sdm.RecreateDbView(u"1"_s, u"QAQ_PANAHTAR_DURUM"_s, anahtarDurumViewSql());
    sdm.RecreateDbView(u"1"_s, u"QAQ_GIRISPROM"_s, girisPromViewSql());
    sdm.RecreateDbView(
        u"1"_s, u"QAQ_FATURALANMAMIS_HARCAMALAR"_s, faturalanmamisHarcamalarViewSql());
    // Engines without stored procedures run its insert themselves (SP_AQUA_LOG).
    sdm.RecreateDbProcedure(u"1"_s, u"SP_AQUA_LOG"_s, aquaLogProcedureBody(), &sdm.DB, false);
}

} // namespace vp::park
