// The park's tables, their indexes and the record types and codes every park screen shares.
#pragma once

#include "core/tabledefs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vp::sql {
class SqlConnection;
}
class TFSDM;

namespace vp::park {

/// Entry kinds (GIRIS.GIRISTURID).
enum GirisTuru { GirisAcenta = 1, GirisYerliMunferit = 2, GirisYabanciMunferit = 3 };

/// Card person types (GIRISKART.KISITIP, PKARTTIPID and the KARTLARID of the "GIRIS" ranges).
enum KartKisiTipi {
    KisiYetiskin = 1,
    KisiCocuk = 2,
    KisiMenuluYetiskin = 3,
    KisiMenuluCocuk = 4,
    KisiFreeYetiskin = 5,
    KisiFreeCocuk = 6,
    KisiFreeMenuluYetiskin = 7,
    KisiFreeMenuluCocuk = 8
};

/// One of the eight card person types: its name and the GIRIS column that counts it.
struct KartKisiTipiInfo
{
    int id;
    QString name;
    QString countColumn;
};
/// The eight card person types in id order, as the daily preparation seeds PKARTTIP.
QList<KartKisiTipiInfo> kartKisiTipleri();

/// Sale kinds stamped as FOLYOISL.IT by the postings (the posting context's AktifIslemTuru).
enum IslemTuru {
    IslemYok = -1,
    IslemIlkKredi = 1,
    IslemEkKredi = 2,
    IslemCikisIade = 3,
    IslemKayipKart = 4,
    IslemYerliMunferitGiris = 5,
    IslemYabanciMunferitGiris = 6,
    IslemAcentaGiris = 7,
    IslemUyelikOdeme = 8
};

/// Folio kinds of park persons (REZKISIVIRODORA.PFOLYOTURID, REZKISI.PFOLYOTURID).
enum FolyoTuru { FolyoYerliMunferit = 1, FolyoAcenta = 2, FolyoYabanciMunferit = 3, FolyoUye = 4 };

/// Where a card holder was found (PSUBEID of the balance row).
enum KartSubesi { SubePark = 1, SubeOtel = 2 };

// Texts stored in the park tables.
inline const QString GirisDurumGiris = QStringLiteral("GIRIS");
inline const QString GirisDurumArsiv = QStringLiteral("ARSIV");
inline const QString FolyoAcik = QStringLiteral("I");
inline const QString FolyoKapali = QStringLiteral("O");
inline const QString GunlukOdaKoduText = QStringLiteral("TKARTGUN");
inline const QString SezonOdaKoduText = QStringLiteral("TKARTSEZON");
inline const int SezonFolyoInd = 25;
inline const QString KartAileGiris = QStringLiteral("GIRIS");
inline const QString KartAileHarcama = QStringLiteral("HARCAMA");
inline const QString KartKullanimNormal = QStringLiteral("NORMAL");
inline const QString KartKullanimUyelik = QStringLiteral("UYELIK");
/// KARTLAR.TUR2 of the cards sold in place of a lost one.
inline const QString KartKullanimKayip = QStringLiteral("KAYIP KART");
/// The lock under which a day's cards are checked and given out: entry cards, spending cards
/// and the cards sold for lost ones.
inline const QString KartKilidi = QStringLiteral("GIRISKART");
/// DEPART.TUR of spending departments (what a spending invoice bills) and of collections.
inline const QString DepartmanHarcama = QStringLiteral("B");
inline const QString DepartmanTahsilat = QStringLiteral("A");
/// The length of every card number.
inline const int KartNoUzunlugu = 8;
inline const QString IadeIsareti = QStringLiteral("E");
/// KISINO of the folio lines of entries.
inline const QString GirisKisiIsareti = QStringLiteral("A");
/// The card payment currency, stored as TL on folio lines.
inline const QString DovizVisa = QStringLiteral("VISA");
inline const QString DovizTL = QStringLiteral("TL");
/// GIRISHAKKI of an online ticket whose payment failed.
inline const int OnlineBiletOdemeSorunu = -99;
inline const QString GunlukKisiAdi = QStringLiteral("PARK");
inline const QString GunlukKisiSoyadi = QStringLiteral("GUNLUK");

// Counters of SAYACLAR the park draws numbers from.
inline const QString SayacGiris = QStringLiteral("GIRIS");
inline const QString SayacRes = QStringLiteral("RES");
inline const QString SayacFolyoIsl = QStringLiteral("FOLYOISL");
inline const QString SayacFaturaNo = QStringLiteral("Aqua Fatura No");
inline const QString SayacGirisProm = QStringLiteral("GIRISPROM");

// Actions recorded by the server's SP_AQUA_LOG.
inline const QString AquaLogYenile = QStringLiteral("YENILE");
inline const QString AquaLogIptal = QStringLiteral("IPTAL");

/// An index the park's lookups need (card numbers, folios, persons) or a list screen orders by.
using vp::createIndexSql;
using vp::IndexDef;

namespace tables {
    TableDef giris();
    TableDef girisKart();
    TableDef res();
    TableDef rezKisi();
    TableDef rezKisiVirodora();
    TableDef folyoIsl();
    TableDef otelFatura();
    TableDef otelFatIsl();
    TableDef kartlar();
    TableDef kayipKart();
    TableDef pKartTip();
    TableDef pAcenta();
    TableDef depart();
    TableDef gelirGrup();
    TableDef onlineBilet();
    TableDef webOrders();
    TableDef girisProm();
    TableDef promosyon();
    TableDef pUyeGrup();
    TableDef pUyeFiyat();
    TableDef pUyem();
    TableDef pUye();
    /// The members' photos.
    TableDef pResim();
    TableDef uyruk();
    TableDef sehir();
    TableDef stok();
    TableDef pFatTur();
    TableDef pFolyoTur();
    TableDef pAnahtar();
    /// The folio posting kinds, the agencies' menu products and their picnic menu products:
    /// definition lists that only their screens read (key, code and name).
    TableDef pMislTur();
    TableDef pMenu();
    TableDef piknikMenu();
    /// Every park table, in the order a database creates them.
    QList<TableDef> parkTables();
    /// The indexes of the park tables.
    QList<IndexDef> parkIndexes();
} // namespace tables

/// Creates the park tables (adding the columns an existing one lacks) and their missing indexes.
void ensureParkTables(vp::sql::SqlConnection &connection);

/// The body (the SELECT) of the entry-card list view QAQ_GIRISKART.
QString girisKartViewSql();
/// The body of the online-ticket view QAQ_ONLINEBILET.
QString onlineBiletViewSql();
/// The body of the locker block summary view QAQ_PANAHTAR_DURUM.
QString anahtarDurumViewSql();
/// The body of the promotion code list's view QAQ_GIRISPROM: every GIRISPROM row with the name
/// and day of the entry that issued it and of the entry that used it (VERAD, VERSOYAD,
/// VERTARIH; KULLAD, KULLSOYAD, KULLTARIH).
QString girisPromViewSql();
/// The body of QAQ_FATURALANMAMIS_HARCAMALAR: the unbilled spending of the card holders, one row
/// per person, department, income group name and VAT rate with a positive sum (FATBORC, VAT
/// included; KDVSIZ without), with the person's entry and park data for the invoice header.
QString faturalanmamisHarcamalarViewSql();
/// Creates the park views on the main connection once per version (marks in CONFIG).
void ensureParkViews(TFSDM &sdm);

} // namespace vp::park
