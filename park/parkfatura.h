// The park's sales invoices (OTEL_FATURA with its lines OTEL_FATISL) as the invoice screen keeps
// them: the new record's defaults, the number, the totals, the e-invoice or e-archive decision,
// the checks before an edit or a save, cancellation and deletion with their links, the exports
// to accounting, and the invoices made from unbilled spending and agency entries.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class TFDM;
class TFSDM;

namespace vp::park {

// E-invoice services the invoice screen decides with.
/// Reads "EFaturaEnt"/"Entegrator Kullaniliyor" and the working method setting into the
/// process-wide working method (0 none, 1 integrator, 2 portal, 3 direct); a value that is no
/// number throws std::invalid_argument.
void ReadEInvoiceWorkingMethod(TFSDM &sdm);
/// The working method stored by ReadEInvoiceWorkingMethod (0 before it ran).
int EInvoiceWorkingMethod();
/// True when the tax number (blanks removed) is a registered e-invoice user at `date` (null:
/// the program date), and from program-date year 2016 on also when e-archive is on. `alias`
/// gets the first post-box alias, `aliases` (cleared first) all of them.
bool IsEInvoiceRecipient(TFSDM &sdm, const QString &vkn, QString &alias,
    QStringList *aliases = nullptr, const QDate &date = {});
/// OTEL_FATURA.EDEVLETDURUM of a tax number: 1 e-invoice, 2 e-archive, 0 paper.
int EDevletDurumForVkn(TFSDM &sdm, const QString &vkn);

/// Record states (OTEL_FATURA.FISDURUMID).
enum FisDurumu { FisIptal = -2, FisPlanlama = -1, FisIslemde = 0, FisMuhasebelesti = 1 };
/// FISTURID of sales invoices.
inline const int FisTuruSatis = 62;
/// The counters the invoice screen numbers from.
inline const QString SayacArkaBuroFatura = QStringLiteral("Arkaburo Fatura No");
inline const QString SayacGenelFatura = QStringLiteral("Genel Fatura No");

/// One invoice line as typed.
struct FaturaSatiri
{
    QString ACIKLAMA = {};
    int KNO = 0;
    QString DEPT = {};
    QString GELIRGRUP = {};
    double KDV = 0;
    double TUTAR = 0;
    QString DOVIZ = {};
    double KUR = 0;
    double DTUTAR = 0;
    double TEVKIFATORANI = 0;
    double INDIRIM = 0;
    QString KDVSIZLIKKODU = {};
    QString KDVACIKLAMA = {};
    QString TEVKANUNKODU = {};
    QString TEVKANUNACIKLAMA = {};
};

/// One invoice header as the record page holds it, with its lines.
struct Fatura
{
    /// 0 until the invoice is saved the first time.
    int FATID = 0;
    QString FATNO = {};
    QString FATSERINO = {};
    int FISDURUMID = FisIslemde;
    int FISTURID = FisTuruSatis;
    int CARIID = 0;
    int CARITURID = 0;
    QString TURADI = {};
    QString UNVANI = {};
    QString ADRES1 = {};
    QString ADRES2 = {};
    QString ADRES3 = {};
    QString ULKEKODU = {};
    QString VD = {};
    QString VDNO = {};
    QDate TARIH = {};
    QTime SAAT = {};
    QDate VADE = {};
    QString ACIKLAMA = {};
    double INDORAN = 0;
    double INDTUTAR = 0;
    QString DOVIZ = QStringLiteral("TL");
    double KUR = 1;
    double TOPLAM = 0;
    double KDV = 0;
    double GTOPLAM = 0;
    double DGTOPLAM = 0;
    double DV = 0;
    QString ODEMEYONTEMI = {};
    /// 0 for none.
    int SUBEID = 0;
    int MFATID = 0;
    int EFATURADURUM = 0;
    int EDEVLETDURUM = 0;
    QString EDEVLET_ILETIMYONTEMI = {};
    int EFATTURU = 0;
    QString EFATNO = {};
    QString EFATURA_PKUTUSU = {};
    QString SIPARISNO = {};
    QString KDVSIZLIKKODU = {};
    QString KDVACIKLAMA = {};
    QString EFATURAACIKLAMA = {};
    QString EFATURAACIKLAMA2 = {};
    QString EMAIL = {};
    QString YETKILI = {};
    QString WEB = {};
    QString TEL = {};
    QString FAX = {};
    QList<FaturaSatiri> satirlar = {};

    /// NTOPLAM: the total less the discount.
    double NTOPLAM() const { return TOPLAM - INDTUTAR; }
};

/// One row of the VAT breakdown: per VAT rate and withholding ratio.
struct KdvDurumu
{
    double KDV = 0;
    double TEVKIFATORANI = 0;
    double MATRAH = 0;
    double KDVTUTAR = 0;
    double TEVKIFATTUTAR = 0;
};

/// What a spending or agency run made.
struct FaturalamaSonucu
{
    QList<int> faturalar;
    /// Selected rows left for the next run (the 32-invoice limit).
    int kalan = 0;
};

/// The invoices of the park invoice screen on the shared module's main connection.
class ParkFaturalari
{
public:
    explicit ParkFaturalari(TFDM &dm);

    /// The views and tables the invoice screens read (ensureParkInvoiceObjects).
    void hazirla();

    // The record.
    /// The next invoice number of the screen's counter (FaturaNoVer).
    QString FaturaNoVer();
    /// A new header with its defaults and its number.
    Fatura yeniFatura();
    /// A new line of the invoice with its defaults.
    FaturaSatiri yeniSatir() const;
    /// The account's data into the header (CARIID changed or "Fatura Cari Bilgileri Yenile").
    void cariSecildi(Fatura &f);
    /// TOPLAM, INDTUTAR, KDV, GTOPLAM and DGTOPLAM from the lines (FaturaToplamlariniHesapla):
    /// VAT rounded per rate.
    static void FaturaToplamlariniHesapla(Fatura &f);
    /// INDORAN from a typed INDTUTAR; unchanged with no line amount.
    static void indirimTutariGirildi(Fatura &f);
    static QList<KdvDurumu> kdvDurumu(const Fatura &f);
    /// The e-kind detection: from the "!" button (`fromButton`) it tells its finding; `inserting`
    /// keeps the notice for a recipient back. Empty messages mean none.
    void eTuruBelirle(Fatura &f, bool fromButton, bool inserting);
    /// A change of TARIH: false after the message when only the program date is allowed.
    bool tarihDegisti(Fatura &f, const QDate &tarih);
    /// A line's VAT rate changed to 0, a code chosen: the codes and reasons of the line and
    /// of the header.
    void satirKdvSifir(Fatura &f, int satir);
    void satirKdvsizlikKodu(Fatura &f, int satir, const QString &kodu);
    void satirTevkifatAciklama(Fatura &f, int satir, const QString &aciklama);
    void satirTevkifatKodu(Fatura &f, int satir, const QString &kodu);
    /// The reason of a code in KDVMUAFTANIM; empty when none.
    QString kodAciklamasi(const QString &kodu);
    /// The two account boxes of the record page (CariBilgisiGoster): the account's code and
    /// title; empty texts when there is nothing to show.
    QStringList CariBilgisiGoster(const Fatura &f, bool inserting);
    /// A change of TURADI: the branch of the invoice kind, when the settings ask for it.
    void turDegisti(Fatura &f);
    /// A change of VDNO: the e-kind detection, then a number for a paper invoice without one.
    void vdnoDegisti(Fatura &f, bool inserting);
    /// "KDV Ayır": the line's amount becomes its amount without VAT.
    static void kdvAyir(Fatura &f, int satir);
    /// The standard stamp duty of the settings ("Damga Vergisi Hesapla"); 0 when unreadable.
    double standartDamgaVergisi();

    // Counter corrections and invoices of prepaid POS bills.
    /// "Son Folyo Fatura No Sayacını Kaydet" (`onBuro`) / "Son Acenta Fatura No Sayacını
    /// Kaydet": after the system password and the question, the counter goes on after `fatNo`.
    /// False after a refusal, with nothing changed.
    bool sayacDuzelt(const QString &fatNo, bool onBuro);
    /// The bills of the period paid in cash or by card whose bar postings carry no invoice.
    QList<int> posAdisyonlari(const QDate &from, const QDate &to);
    /// SPFO4_POS_ADISYON_FATURAKES: invoice `fatId` for one prepaid bill, one line per department
    /// and income group, its postings linked, in one transaction. False when another desk has
    /// invoiced the bill meanwhile (nothing is written then).
    bool SPFO4_POS_ADISYON_FATURAKES(int adisyonId, int fatId);
    /// "POS Adisyon Faturalarını Oku": after the two questions, one invoice per bill; the
    /// invoices made.
    QList<int> posAdisyonFaturalari(const QDate &from, const QDate &to);

    // The list's kind tabs and row colours.
    /// The condition of a kind tab (0 "Hepsi" .. 7 "E-Fatura"); `eDurum` is the pressed status
    /// button of the e-invoice tab (0 not sent .. 4 all).
    static QString turSekmesiKosulu(int sekme, int eDurum);
    /// The background of a list row as red-green-blue hex; empty for none.
    static QString satirRengi(int fisDurumId, int eFaturaDurum, bool erpDurum);

    // The address helpers of the record page; each refuses with its message and changes nothing.
    /// "2. Fatura Bilgilerinden Oku": a guest's second invoice data.
    void ikinciFaturaBilgileri(Fatura &f);
    /// "Acenta Bilgilerinden Oku": the agency of the folio `kno` of the current line.
    void acentaBilgileri(Fatura &f, int kno);
    /// The guest at place `sira` (1 to 6) of the folio billed last on the invoice; 0 after the
    /// message when there is none.
    int misafirBul(const Fatura &f, int sira);
    /// "Misafir Bilgilerinden Oku": after the question, that guest's invoice data.
    void misafirBilgileri(Fatura &f, int sira);
    /// "Yok": after the question, the general account (created when missing).
    void genelHesap(Fatura &f);

    /// The refusal of an edit of the stored invoice; empty when it may be edited.
    QString duzenlemeEngeli(const Fatura &f);
    /// The save checks, then the header and its lines in one transaction. False after the
    /// refusal (or a declined duplicate-number question) with nothing written.
    bool kaydet(Fatura &f);
    /// The stored invoice with its lines.
    Fatura oku(int fatId);

    // Cancellation and deletion.
    /// "Faturayı İPTAL Et" after its checks and question; false after a refusal.
    bool iptalEt(int fatId);
    /// "E-Fatura İadesi Kesildi": records that the e-invoice was answered by a return invoice
    /// (its number asked until it is longer than 5 characters; cancelling the box ends it) and
    /// cancels the invoice; false after a refusal or when the user stops.
    bool eFaturaIadesi(int fatId);
    /// Deletes the invoices (after the caller's confirmation) and clears the links of entries,
    /// postings and memberships to them, all in one transaction; false after the refusal of the
    /// first invoice that may not be deleted, with nothing deleted.
    bool sil(const QList<int> &fatIds);

    // Exports.
    /// "Fatura ERP Aktarım" (`tl`: through the TL view): the file and its marks, or nothing.
    /// The file name, empty after a refusal.
    QString erpAktar(const QList<int> &fatIds, bool tl);
    /// "ERP Aktarımı İptal Et" / "BAVEL Aktarım İptal".
    void erpIptal(const QList<int> &fatIds);
    void bavelIptal(const QList<int> &fatIds);
    /// "LOGO XML Aktarım": the import file of the invoices after the access guard; its name,
    /// empty after a refusal.
    QString logoAktar(const QList<int> &fatIds);
    /// The folder the exports are written to (the program's folder); tests set it.
    QString programKlasoru;
    /// The clock of the file names.
    std::function<QDateTime()> simdi = [] { return QDateTime::currentDateTime(); };

    // Invoices from unbilled spending and agency entries.
    /// One spending invoice per person (REZKISIID of the day's unbilled spending), at most 32 in
    /// one run, all in one transaction with the postings' links.
    FaturalamaSonucu harcamaFaturalari(const QList<int> &kisiler);
    /// One agency invoice with one line for the entry.
    int acentaFaturasi(int girisId);
    /// One agency invoice for the selected entries of the focused entry's agency.
    int topluAcentaFaturasi(int odakGirisId, const QList<int> &girisler);

private:
    QString ayar(const QString &section, const QString &key, const QString &def);
    bool ayarAcik(const QString &section, const QString &key, const QString &def);
    QString satirKontrol(Fatura &f, FaturaSatiri &s);
    /// Writes the header and its lines; `yeni` inserts under the header's FATID (a FATID of 0
    /// takes a new key).
    void yaz(Fatura &f, bool yeni = false);
    int erpSirasiAl(const QString &key);
    void isaretTemizle(
        const QList<int> &fatIds, const QString &column, const QString &none, const QString &done);

    TFDM &m_dm;
    TFSDM &m_sdm;
};

/// Creates the tables and views the invoice screens read and no other part creates.
void ensureParkInvoiceObjects(TFSDM &sdm);
/// The bodies of the views, T-SQL as every engine takes it.
QString faturalanmamisHarcamalarFatViewSql();
QString girisTumuViewSql();
QString faturalanacakAcenteGirisleriViewSql();
QString folyoIslMuhasebeViewSql();
QString fatIslErpViewSql(bool tl);

/// The ACIKLAMA of an agency entry's invoice line: "VN:" voucher, the count texts, amount,
/// currency and rate.
QString acentaGirisAciklamasi(
    const QString &voucher, const int counts[8], double girisDvz, const QString &doviz, double kur);

} // namespace vp::park
