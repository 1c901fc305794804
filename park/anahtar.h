// Locker keys: the free keys, a key handed out against a deposit on the holder's card, its
// return with the deposit credited back, and opening or closing keys for sale.
#pragma once

#include <QString>

class TDDSet;
class TFDM;

namespace vp::park {

/// How a key sale or a return request ended.
enum class KeySaleResult {
    /// No card was read.
    Cancelled,
    /// "Kart Bulunamadı" was shown.
    NoCard,
    /// "Bakiye Yetersiz! Lütfen Önce Kredi Yükletiniz." was shown.
    LowBalance,
    /// The key is held by the card's person and the deposit is charged.
    Given,
    /// The card's person was found: the caller opens the return form for folioNo().
    ReturnForm
};

/// The rules of the key sale, the key return and the key list; the screens only read values
/// and show the results.
class LockerKeyRules
{
public:
    explicit LockerKeyRules(TFDM &dm);

    /// The free keys (no holder, sellable, no status) by number, those whose number begins with
    /// `arama` when it is not empty.
    static QString freeKeysSql(const QString &arama);
    /// The keys a person holds on a branch (1 park, 2 hotel database).
    static QString personKeysSql(int kisiId, int sube);

    /// The deposit of the setting "Anahtar Depozito Ucreti" (decimal comma or point).
    double depositAmount() const;

    /// "Ver" sells the key to the card's person, "Iade" finds the person for the return form.
    /// The card's person becomes the current person, its branch the key branch. The balance is
    /// checked under its lock in the sale's transaction (BakiyeKilitle). A key the person
    /// already holds is a sale done again: its deposit is charged only when it is not charged
    /// yet (a sale that stopped between the two databases of a hotel guest).
    KeySaleResult AnahtarVer(
        const QString &islem, int anahtarId, const QString &anahtarNo, const QString &kartNo);
    /// The folio of the last card found.
    int folioNo() const { return m_folyoNo; }

    /// Returns a key the current person holds on the key branch after the question: the refund
    /// is posted on the folio (the daily park folio when 0) and the key becomes free, together
    /// or not at all. A deposit that no longer stands charged (refunded by a return that
    /// stopped before the key was freed) is not refunded again. True when returned.
    bool returnKey(int anahtarId, const QString &anahtarNo, int folyoNo);

    /// SATILABILIR of every row of the key list, saved row by row.
    static void setSellable(TDDSet &anahtarlar, int satilabilir);
    /// False (after "Hatalı bilgi") for a holder value the key list does not take.
    static bool holderIdValid(int rezKisiId);

private:
    TFDM &m_dm;
    int m_folyoNo = 0;
};

} // namespace vp::park
