// The sale of park admission: one entry of an agency group, a domestic or a foreign walk-in
// guest, its promotion codes and online tickets, the cards read for it, and its save with the
// invoice and the postings in one transaction.
#pragma once

#include "park/girishesap.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TFDM;
class TFSDM;

namespace vp {
class ReportOutputs;
}

namespace vp::park {

/// What the cashier typed for one entry (the GIRIS columns of the screen).
struct GirisKaydi
{
    /// Null while no agency is chosen (agency entries); walk-ins carry their pseudo agency.
    std::optional<int> ACENTAID;
    QString AD = {};
    QString SOYAD = {};
    QString VATNO = {};
    QString ADRES = {};
    QString SEHIR = {};
    QString VOUCHER = {};
    /// The country of a foreign walk-in guest (UYRUKID); 0 for none.
    int ULKEID = 0;
    GirisSayilari sayilar;
};

/// The payment taken in the payment dialog (or by card).
struct OdemeBilgisi
{
    double VPARA = 0;
    QString VDOVIZ = {};
    double VKUR = 1;
    double PUSTU = 0;
    QString PDOVIZ = {};
};

/// An agency or a country of the screen's lists.
struct Secenek
{
    int id = 0;
    QString ad = {};
};

class TGirisSatis;

/// The cards read for one entry in the card dialog: each is checked as it is read (its range,
/// the lost and blocked lists, today's cards) and counted against the persons of the entry,
/// without writing anything; the save checks them again inside its transaction.
class TKartOkuma
{
public:
    TKartOkuma(TFDM &dm, const GirisSayilari &sayilar);

    /// Checks and takes a card read; false after the message when it is refused. "Tüm Kartlar
    /// Tanımlandı." is told when the last expected card was read.
    bool KartOku(const QString &kartNo);
    bool tamam() const { return m_sayac.tamam(); }
    const KartSayaci &sayac() const { return m_sayac; }
    const QList<OkunanKart> &kartlar() const { return m_kartlar; }
    const GirisSayilari &sayilar() const { return m_sayilar; }

private:
    TFDM &m_dm;
    GirisSayilari m_sayilar;
    KartSayaci m_sayac;
    QList<OkunanKart> m_kartlar;
};

/// The entry sale screen's rules for one entry kind (vp::park::GirisTuru): preparation, agency
/// prices and blacklist, the price computation, the checks, the promotion codes and tickets and
/// the saves. The screen binds its widgets to `giris`, the discount levels and the lists, and
/// shows `tutarlar`.
class TGirisSatis
{
public:
    TGirisSatis(TFDM &dm, int girisTuru);

    TFDM &dm() { return m_dm; }
    int girisTuru() const { return m_tur; }
    /// A walk-in entry (kind 2 or 3).
    bool munferit() const;
    /// The screen's caption by kind.
    QString baslik() const;

    /// Reads the settings of the kind (promotion printer, discount levels, invoice line texts)
    /// and starts a new entry.
    void FormuHazirla();
    /// Drops the entry and its promotion list and starts a new one.
    void YeniGiris();

    /// The agencies the kind may choose: agency entries the real agencies, domestic walk-ins
    /// the walk-in pseudo agencies, foreign walk-ins all.
    QList<Secenek> acentaListesi();
    /// The countries of foreign walk-in guests.
    QList<Secenek> ulkeListesi();

    /// The prices and currency of the chosen agency; false after "Acenta Kara Listededir. " for
    /// a blacklisted one, whose field then reads -1.
    bool AcentaFiyatlariniAl();
    /// Recomputes `tutarlar`; a code that was applied sets both discount levels back to 0.
    void FiyatHesapla();
    /// True (refused, after the message) when the entry cannot be sold as typed; `alan` gets
    /// the GIRIS column whose editor takes the focus.
    bool GirisKontrol(QString *alan = nullptr);
    /// The checks before the card dialog opens: GirisKontrol, persons to sell, the park
    /// percentages (for a sale whose income they split: walk-ins and invoiced agency entries)
    /// and the day's folio. True when the sale may go on.
    bool SatisaHazir(QString *alan = nullptr, bool yuzdelerle = true);

    // The entry being sold.
    GirisKaydi giris;
    QList<PromosyonSatiri> promosyonlar;
    /// The chosen items (0-4) of the adult and the child discount levels, and their amounts.
    int kisiIndirimSeviyesi = 0;
    int cocukIndirimSeviyesi = 0;
    QList<double> kisiIndirimleri;
    QList<double> cocukIndirimleri;
    AcentaFiyatlari fiyatlar;
    GirisTutarlari tutarlar;
    bool karaListe = false;
    /// On while an agency entry read from online tickets is saved.
    bool onlineBiletModu = false;
    QString promosyonYazicisi = {};
    QString faturaSatirMetni1 = {};
    QString faturaSatirMetni2 = {};

    /// The total in a foreign currency at the entry rate column; none without a rate.
    std::optional<double> dovizToplami(const QString &doviz);

    // ---- promotion codes and online tickets ----

    /// Asks for a further online code ("Online Kodu Okutunuz", title "Giriş"); empty when none.
    /// The screen tests answer it; by default the input box.
    std::function<QString()> KodOku;
    /// Reads a code into the sale: a returning guest's code or an agency's group code on a
    /// walk-in, online tickets (and further codes of the same order) on an agency entry. True
    /// when tickets added persons to the entry.
    bool PromosyonKoduGir(const QString &kod);
    /// "P. Sil": removes a code from the promotion list and recomputes.
    void PromosyonSil(int satir);

    // ---- saves ----

    /// The collection department of a walk-in payment: VISA taken in the payment dialog goes
    /// to the credit department, a card payment (F6) to the VISA department, cash to the cash
    /// department.
    QString tahsilatDepartmani(const QString &vdoviz, bool kartOdemesi) const;
    /// Saves a paid walk-in sale: cards with the menu persons, invoice, the three postings, the
    /// entry with its invoice, the codes used and the new codes, in one transaction; then
    /// prints the new codes and starts the next entry. False after the message when something
    /// stopped it (nothing is written then); database errors propagate.
    bool MunferitKaydet(
        const OdemeBilgisi &odeme, const QString &tahsilatDept, const TKartOkuma &kartlar);
    /// Saves an agency entry with its cards, postings and tickets, with or without its
    /// invoice, in one transaction; then starts the next entry.
    bool AcentaGirisiKaydet(bool faturali, const TKartOkuma &kartlar);
    /// GIRISID of the last entry saved; 0 before.
    int sonGirisId() const { return m_sonGirisId; }
    /// The promotion codes the last walk-in sale issued.
    QStringList sonYeniKodlar() const { return m_sonYeniKodlar; }
    /// Where the promotion vouchers print; none prints nothing.
    vp::ReportOutputs *ciktilar = nullptr;

private:
    struct Reddedildi;
    struct KayitIstegi;
    bool kaydet(const KayitIstegi &istek);
    void kartlariDogrula(const TKartOkuma &kartlar);
    void kartlariYaz(int girisId, const TKartOkuma &kartlar);
    int faturaYaz(int girisId);
    void girisYaz(int girisId, int fatId, const TKartOkuma &kartlar, const OdemeBilgisi *odeme);
    void kodlariKullan(int girisId);
    QStringList yeniKodlariYaz(int girisId);
    void kuponlariYazdir(int girisId);
    void afterSave(const std::function<void()> &step);
    int girisPromEkle(
        int girisId, const QString &kod, bool kullanildi, int onlineBiletId, int webOrdersId);

    // Reading the codes.
    QString PromosyonKoduKontrol(const QString &kod, bool &alindi);
    QString OnlineBiletKoduAl(const QString &kod, int &cozulenId);
    QString OnlineBiletBul(const QString &kod, int &cozulenId);
    bool GrupPromosyonKoduOku(const QString &kod, int cozulenId);
    bool listedeVar(const QString &kod) const;

    TFDM &m_dm;
    TFSDM &m_sdm;
    int m_tur;
    int m_sonGirisId = 0;
    /// The program date of the save in progress.
    QDate m_gun;
    QStringList m_sonYeniKodlar;
};

/// The EURO rate of the program date that the entry screens need before they open exists.
bool GirisKuruVar(TFSDM &sdm);

} // namespace vp::park
