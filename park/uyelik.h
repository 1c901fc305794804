// The park's season memberships: a family's membership with its member lines, priced from the
// group's price list, activated when paid with its invoice and its two postings; the groups'
// price lists.
#pragma once

#include "core/tddset.h"
#include "park/girissatis.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TFDM;
class TFSDM;
namespace vp::sql {
class SqlConnection;
}

namespace vp::park {

inline const QString UyeDurumAday = QStringLiteral("ADAY");
inline const QString UyeDurumAktif = QStringLiteral("AKTİF");
/// The group whose memberships are activated without payment.
inline const QString UyeGrupVip = QStringLiteral("VIP");
/// The counters of the member numbers and of the memberships.
inline const QString SayacPuye = QStringLiteral("PUYE");
/// OTEL_FATURA.PFATTURID and TURADI of a membership's invoice.
inline const int UyelikFaturaTuru = 7;
inline const QString UyelikFaturaTurAdi = QStringLiteral("ÜYE");
inline const int UyelikKdv = 18;

/// The person kinds of the member lines and price rows (KISINO 1 to 8).
enum UyeKisiTuru {
    UyeEsas = 1,
    UyeEs = 2,
    UyeCocuk49Ilk = 3,
    UyeCocuk9Ilk = 6,
};
/// The TUR of a new price row of the kind.
QString uyeKisiTuruAdi(int kisiNo);
/// The kinds of the member lines the counts give, in line order: the main member, the spouse,
/// the children of 4-9 (kinds 3, 4, 5) and of 9 and over (6, 7, 8).
QList<int> uyeKisiTurleri(int esas, int es, int cck1, int cck2);

/// A group's prices for the counts: FIYATn the TUTAR of the group's price row of kind n (0 when
/// it has none), TTUTAR the sum over the kinds the counts give.
struct UyeFiyatlari
{
    double FIYAT[9] = {};
    double TTUTAR = 0;
};
UyeFiyatlari UyeFiyatHesapla(
    vp::sql::SqlConnection &db, int grupId, int esas, int es, int cck1, int cck2);

/// A count field above its limit (ES 1, CCK1 and CCK2 3): the message, and the limit put back.
/// True when the value was within the limit.
bool uyeSayiSiniri(TFSDM &sdm, const QString &column, int &value);

/// The columns of a membership the rules read and write.
struct UyelikKaydi
{
    int PUYEMID = 0;
    QString DURUM = {};
    QString ADI = {};
    QString SOYADI = {};
    QString TCKIMLIKNO = {};
    QString ADRES1 = {};
    QString ADRES2 = {};
    int PUYEGRUPID = 0;
    QDate UYELIKTARIHI = {};
    QDate BITISTARIHI = {};
    int ESAS = 1;
    int ES = 0;
    int CCK1 = 0;
    int CCK2 = 0;
    double TLTOPLAM = 0;
    double INDIRIM = 0;
    double GTOPLAM = 0;
    double VPARA = 0;
    QString VDOVIZ = {};
    double PUSTU = 0;
    double VKUR = 1;
    int FATID = 0;
};

/// What the payment dialog opens with for a membership.
struct UyelikOdemeIstegi
{
    double tutar = 0;
    double PUSTU = 0;
    double VPARA = 0;
    QString VDOVIZ = {};
    /// The amount in USD, EURO and GBP at the day's entry rates, as dot-decimal texts.
    QString usd = {};
    QString euro = {};
    QString gbp = {};
};

/// The rules of the membership form.
class Uyelikler
{
public:
    explicit Uyelikler(TFDM &dm);

    /// The season end of the setting "Uye" / "Sezon Sonu Tarihi".
    QDate sezonSonu() const;
    /// A new candidate: one main member, from the program date to the season end.
    UyelikKaydi yeni() const;
    std::optional<UyelikKaydi> oku(int puyemId);
    /// Writes the membership (a new one takes the next key) with GTOPLAM = TLTOPLAM - INDIRIM;
    /// false after the reason when a count is above its limit.
    bool kaydet(UyelikKaydi &u);

    /// "Üye Kartı" / "Oluştur": the missing member lines of the counts, then the pricing. False
    /// after "Üye Grubunu Seçiniz." without a group.
    bool UyeKartlariOlustur(int puyemId);
    /// "Fiyatlandır": every line's price and the membership's totals from the price list;
    /// refused for an active membership.
    bool Fiyatlandir(int puyemId);
    /// "Satır Sil": a line with a card, or of a membership no longer a candidate, stays.
    bool SatirSil(int puyeNo);
    /// The form's delete: refused for an active membership; the lines go with it.
    bool Sil(int puyemId);
    /// "ADAY Olarak Kopyala": a new candidate with the membership's data and lines (without
    /// cards); its PUYEMID.
    int AdayOlarakKopyala(int puyemId);

    bool vip(int puyemId);
    UyelikOdemeIstegi odemeIstegi(const UyelikKaydi &u);
    /// "F5: Ödeme Al && Aktif Et" with the payment taken in the dialog (null for a "VIP"
    /// membership or when none was taken): the invoice, the two postings on the daily park
    /// folio, the membership's invoice link and the active state, all in one transaction.
    /// A "VIP" membership is activated without payment, with a LOG row; a membership of price 0
    /// or already paid does nothing. False after the reason when the payment does not cover
    /// the price.
    bool OdemeAlAktifEt(int puyemId, const OdemeBilgisi *payment);

private:
    void fiyatla(const UyelikKaydi &u);
    void aktifEt(int puyemId);
    TFDM &m_dm;
    TFSDM &m_sdm;
};

/// The price lists: "Fiyat Ekle" gives a group without price rows the eight rows of the person
/// kinds at 0. The number of rows added.
int UyeFiyatEkle(TFSDM &sdm, int grupId);

/// The main member's home address handed down to the family lines: remembered when the main
/// member's line (KISINO 1) is saved with a home address; a family line without a home address
/// that becomes current afterwards takes over the surname, the address line, the district and
/// the province; a new line forgets them.
class UyeAdresAktarimi
{
public:
    /// Hooks the rule to the member lines (after post, after scroll, new record).
    void bagla(TDDSet &lines);
    void kaydedildi(TDDSet &lines);
    void satiraGecildi(TDDSet &lines);
    void unut() { m_var = false; }

private:
    bool m_var = false;
    QString m_soyadi;
    QString m_adres;
    QString m_ilce;
    QString m_il;
};

} // namespace vp::park
