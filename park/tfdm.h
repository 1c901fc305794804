// The park data module: the park datasets, settings, posting context and the routines every park
// screen uses.
#pragma once

#include "core/invoicetotals.h"
#include "core/tddset.h"
#include "core/tddtransaction.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class TFSDM;

/// The park settings of CONFIG, read by the daily preparation (a missing one is stored with its
/// default). Department codes, fees, the season end and the walk-in agency ids stay text as
/// read; the fees are checked as amounts when read and converted where they are charged.
struct ParkSettings
{
    int ParkKullanimYuzdesi = 0;
    int ParkGirisYuzdesi = 0;
    /// day.month.year
    QString SezonSonuTarihi;
    /// DOVIZISL rate column of credit loading and of entries and payments.
    QString KrediKurKolonu;
    QString GirisKurKolonu;
    QString YabanciMunferitAcentaId;
    QString YerliMunferitAcentaId;

    QString DepartmanKoduNakit;
    QString DepartmanKoduVisa;
    QString OtelDepartmanKoduNakit;
    QString OtelDepartmanKoduVisa;
    QString DepartmanKoduKredi;
    QString DepartmanKoduDolapAnahtari;
    QString DepartmanKoduUyeKayit;
    QString DepartmanKoduSahadaKalanGeliri;
    QString DepartmanKoduAcentaGiris;
    QString DepartmanKoduAcentaMenu;
    QString DepartmanKoduKayipKart;
    QString DepartmanKoduMunferitGiris;
    QString DepartmanKoduMunferitPark;
    QString DepartmanKoduYMunferitGiris;
    QString DepartmanKoduYMunferitPark;

    QString AnahtarDepozitoUcreti;
    QString KayipAnahtarUcreti;
    QString KayipKartUcreti;

    // The fees as amounts (vp::park::settingAmount); a fee that is no amount throws
    // std::invalid_argument naming its setting.
    /// "Anahtar" / "Anahtar Depozito Ucreti".
    double keyDeposit() const;
    /// "Anahtar" / "Kayip Anahtar Ucreti".
    double lostKeyFee() const;
    /// "Kart" / "Kayip Kart Ucreti".
    double lostCardFee() const;
};

namespace vp::park {
/// The amount a park setting holds, written with the decimal comma or the point ("10,50",
/// "10.50"); a text that is no amount, or a negative one, throws std::invalid_argument with a
/// message that names the setting.
double settingAmount(const QString &section, const QString &key, const QString &value);
} // namespace vp::park

/// The header of a park invoice as its writers give it (UNVANI ... PFATTURID).
struct ParkInvoiceHeader
{
    QString unvani = {};
    QString adres1 = {};
    /// VADE; null for none.
    QDate vade = {};
    QString adres2 = {};
    QString vd = {};
    QString vdNo = {};
    QString aciklama = {};
    QString email = {};
    int girisId = 0;
    int acentaId = 0;
    int uyemId = 0;
    int cariId = 0;
    int fatTurId = 0;
};

/// One line of a park invoice: the amount in TL is gross (VAT included); the line keeps its net.
struct ParkInvoiceLine
{
    QString aciklama = {};
    QString dept = {};
    /// VAT rate in percent.
    int kdv = 0;
    double brutTutar = 0;
    /// DTUTAR, the amount in the currency.
    double dovizTutar = 0;
    double kur = 1;
    QString doviz = QStringLiteral("TL");
};

/// The values the park module keeps for the run, shared by every screen. They live beside the
/// module, so a module created again into the same global keeps them (the preparation's date
/// guard relies on that).
struct ParkRunState
{
    /// Program date of the last daily preparation of this run; null at start.
    QDate SonHazirlikTarihi;
    int GunlukFolyoKno = 0;
    int SezonFolyoKno = 0;
    int GunlukFolyoKisiId = 0;
    QString GunlukOdaKodu;
    QString SezonOdaKodu;
    /// TURADI of the next new invoice header.
    QString FaturaTurAdi;
    /// PFOLYOTURID of new REZKISIVIRODORA rows.
    int YeniKisiFolyoTuru = 0;

    // The posting context: every folio line takes its invoice, person and sale kind from here.
    /// Stamped as FATID while above 0; -1 or 0 means none.
    int AktifFatId = -1;
    /// Stamped as RECID.
    int AktifKisiId = -1;
    /// Stamped as IT (vp::park::IslemTuru).
    int AktifIslemTuru = 0;
    /// PSUBEID of the last card read for a locker key (vp::park::KartSubesi).
    int AnahtarSubeId = 1;

    ParkSettings Ayarlar;

    /// Back to the state of a new run.
    void reset() { *this = ParkRunState(); }
};

/// The state of the running program's park module.
ParkRunState &dmState();

class TFDM : public QObject
{
    Q_OBJECT
public:
    /// Sets up the datasets on the shared module's main connection. Nothing opens yet.
    explicit TFDM(TFSDM &sdm, QObject *parent = nullptr);
    ~TFDM() override;

    TFSDM &sdm() { return m_sdm; }
    ParkRunState &state() { return dmState(); }

    /// The creation: the daily preparation, then the agencies, nationalities, membership groups
    /// (twice) and membership prices are reopened.
    void DataModuleCreate();

    // Groups of the batch datasets: their posts stay in memory until ApplyBatch sends them.
    TDDTransaction trFolyoIsl;
    TDDTransaction trRezKisi;
    TDDTransaction trGirisKart;
    TDDTransaction trRezKisiVirodora;
    TDDTransaction trKayipKart;
    TDDTransaction trGiris;
    TDDTransaction trOnlineBilet;

    TDDSet tPAcenta;
    TDDSet tPUyeGrup;
    TDDSet tPUyeFiyat;
    TDDSet tUyruk;
    TDDSet tSehir;
    TDDSet tDoviz;
    TDDSet tDovizIsl;
    TDDSet tUser;
    TDDSet tOtel_Fatura;
    TDDSet tOtel_FatIsl;
    TDDSet tFolyoIsl;
    TDDSet tDepo;
    TDDSet tGelirGrubu;
    TDDSet tRezKisi;
    TDDSet tGirisKart;
    TDDSet tRezKisiVirodora;
    TDDSet tStok;
    TDDSet tKayipKart;
    TDDSet tDepart;
    TDDSet tGiris;
    TDDSet tOnlineBilet;
    TDDSet qOnlineBilet;
    TDDSet tPFatTur;
    /// The card holder and balance row; its SQL and connection are set by BakiyeBul.
    TDDSet tBakiye;

    /// Sends the pending rows of a batch dataset to the database, all or none.
    static void ApplyBatch(TDDSet &set);

    // New-record rules.
    void tOtel_FaturaNewRecord(TDDSet &set);
    void tOtel_FatIslNewRecord(TDDSet &set);
    void tRezKisiVirodoraNewRecord(TDDSet &set);
    void tGirisKartNewRecord(TDDSet &set);

    // Park settings. Each reads its group of settings into dmState().Ayarlar.
    /// The two park percentages; a value that is not a whole number throws
    /// std::invalid_argument.
    void ReadParkPercentages();
    /// The season end, the two rate columns and the two walk-in agency ids.
    void ReadSeasonAndRateSettings();
    /// The department codes and the fees.
    void ReadDepartmentCodesAndFees();

    /// False when the park usage and park entry percentages add up to 100; otherwise the message
    /// and true (refused).
    bool ParkYuzdeKontrol();

    // The daily preparation (run by the creation, the end of day and the park menu commands);
    // tfdm_hazirlik.cpp. One desk at a time prepares the day, under the lock GunIslemiKilidi;
    // the others wait for it and find the day prepared.
    void GunlukHazirlik();

    // Card checks (tfdm_kart.cpp): true when the card is refused, after its reason was shown
    // (KartTuruKontrol: true when found).
    int KartTuruBul(const QString &kartNo, const QString &tur);
    bool KartTuruKontrol(const QString &tur1, const QString &tur2, const QString &kartNo);
    bool KartKontrol(const QString &kartNo);
    bool KartKontrolEkle(const QString &kartNo, TDDSet *kartlar);
    bool KartKontrolYeniEklenen(const QString &kartNo, TDDSet *kartlar);
    bool KartKontrolTanımlı(const QString &kartNo, const QString &tur = {});
    bool KartKontrolKayıp(const QString &kartNo);
    bool KartKontrolBloke(const QString &kartNo);
    bool KartKontrolİçerde(const QString &kartNo, const QDate &date = {});

    // Postings and invoices (tfdm_islem.cpp, with KurGetir and BakiyeBul): they take the
    // posting context of dmState().
    void FolyoIslemEkle(int cariId, const QString &kisiNo, double folyoNo, const QString &dept,
        const QString &note, const QString &iade, double borc, const QString &doviz,
        double dovizTutar);
    /// Writes a park invoice: its header (FaturaBaslikEkle), its lines (FaturaSatirEkle) and
    /// the header's totals from the lines' gross amounts, in one transaction (the caller's when
    /// one is open, so that links written after it go with it). Sets AktifFatId to the new
    /// invoice and returns it; when anything fails nothing is kept, not even the invoice number,
    /// and AktifFatId keeps its value.
    int writeInvoice(const ParkInvoiceHeader &header, const QList<ParkInvoiceLine> &lines);

    /// Runs the file-based report of that name when the level check does not refuse.
    /// The runner brings the report file up to date and shows its query form; the reports
    /// screens set it.
    std::function<void(const QString &fileName, const QString &version)> RaporHazirla;

private:
    void setUpDatasets();
    /// Runs one card check; an error on the way is shown with the check's lines and refuses.
    bool runCardCheck(const QStringList &failureLines, const QString &methodLine,
        const std::function<bool()> &check);
    /// The first value of a card lookup whose `?` marks take `values`; an SQL error raises.
    QVariant cardLookup(const QString &sql, const QVariantList &values);
    /// Blocked park persons of open folios who carry the card.
    int blockedCount(const QString &kartNo);
    /// DEPART.STDGELIRGRUBU of a department; an SQL error raises.
    QString gelirGrubuBul(const QString &dept);
    /// The income groups looked up while one invoice is written; null outside writeInvoice.
    QHash<QString, QString> *m_invoiceGroups = nullptr;
    // The steps of writeInvoice, inside its transaction.
    void FaturaBaslikEkle(const QString &unvani, const QString &adres1, const QDate &vade,
        const QString &adres2, const QString &vd, const QString &vdNo, const QString &aciklama,
        const QString &email, int girisId, int acentaId, int uyemId, int cariId, int fatTurId);
    void FaturaSatirEkle(const QString &aciklama, const QString &dept, int kdv, double brutTutar,
        double dovizTutar, double kur, const QString &doviz);
    /// The totals of the invoice AktifFatId: TOPLAM, KDV and GTOPLAM from the gross amounts,
    /// the others summed from its lines.
    void faturaToplamlari(const QList<vp::VatLine> &brutler);

    TFSDM &m_sdm;
};

/// The park data module of the running program (set by the program only).
extern TFDM *FDM;

/// The lock under which the daily preparation and the end of day change the business day.
inline const QString GunIslemiKilidi = QStringLiteral("GUN ISLEMI");

// Unit-level routines of the park module; they work on FDM's shared module.
/// The file-based report through RaporHazirla with version "1.0", after YetkiSeviyeKontrol.
void RaporCalistir(TFDM &dm, const QString &fileName);
/// What "EXEC DBO.[SP_REZKISI_PFOLYOTURID_UPD]" does before "Anlık Durum Raporu": a folio
/// person without a folio kind takes the kind of its park record (REZKISIVIRODORA); a kind
/// already set stays. One statement on the main connection.
void SP_REZKISI_PFOLYOTURID_UPD(TFSDM &sdm);
/// True (refused, after the message) when the logged-in user's right level is below 3.
bool YetkiSeviyeKontrol(TFSDM &sdm);
/// The program date as an SQL date literal of the database in use.
QString SqlTarih(TFSDM &sdm);
/// The amount rounded to cents, ties to the even neighbour.
double Yuvarla2(double x);
/// KNO of the first daily folio (ODANO GunlukOdaKodu) of that day, the lowest KNO when there
/// are several; 0 when none.
int GunlukFolyoBul(TFSDM &sdm, const QDate &date);
/// The query of GunlukFolyoBul, for a caller that must see its error.
QString GunlukFolyoSql(TFSDM &sdm, const QDate &date);
/// REZKISIID of the collective person PARK GUNLUK of the daily folio on that day; 0 when none.
int GunlukFolyoKisiBul(TFSDM &sdm, const QDate &date);
/// REZKISIID of a person of an open folio who carries the card; 0 when none.
int KartRezKisiBul(TFSDM &sdm, const QString &kartNo);
/// The query of KartRezKisiBul, for a caller that must see its error.
QString KartRezKisiSql(const QString &kartNo);
/// Reopens the target and appends a copy of every source row; the last copy stays in insert.
void KayitlariKopyala(TDDSet &source, TDDSet &target, const QString &haric);
/// Copies the fields the target also has, skipping those whose name occurs in `haric`.
void KayitAlanlariniKopyala(TDDSet &source, TDDSet &target, const QString &haric);
/// Copies one value by the source field's kind; a null (or a zero date-time) clears the target.
void AlanDegeriKopyala(TDDField &target, const TDDField &source);
/// The rate of a currency on the program date from the rate column; 1 for TL, 0 when missing.
double KurGetir(TFSDM &sdm, const QString &doviz, const QString &kurKolonu);
/// Finds the card holder and balance in the park or the hotel database into tBakiye.
bool BakiyeBul(TFDM &dm, const QString &kartNo);
/// The connection a card holder's postings go to: the hotel database for branch 2 (a hotel
/// guest), the park database otherwise.
vp::sql::SqlConnection &BakiyeBaglantisi(TFSDM &sdm, int sube);
/// The balance every operation that spends from a card checks, read as BakiyeBul reads it (the
/// park person's lines, or the hotel folio's lines less its credit limit) after taking that
/// balance's lock. Call it inside a transaction on BakiyeBaglantisi(sube), before the check
/// and the postings: until the transaction ends every other desk that spends from or refunds
/// to the same balance waits, so two desks never both pass a check of the same credit.
double BakiyeKilitle(TFDM &dm, int sube, int kisiId, int folyoNo);
/// True when `tutar` can be spent from `bakiye` (credit is negative): tutar + bakiye, rounded to
/// cents, is not above 0.
bool BakiyeYeterli(double bakiye, double tutar);
