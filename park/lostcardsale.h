// The lost-card sale of the spending-card desk: a new card sold for a fee, in place of a lost
// card whose person and credit move to it, or to a new person; the fee taken from the credit
// left or paid at the desk, in one transaction with the lost card's row.
#pragma once

#include "park/girissatis.h"

#include <QDate>
#include <QString>

class TFDM;
class TFSDM;

namespace vp::park {

/// The person of a card sold without a lost card, as the dialog "Misafir Bilgisi" shows it.
struct GuestRecord
{
    QString MKARTNO = {};
    QString AD = {};
    QString SOYAD = {};
    /// The park record's identity number.
    QString VATNO = {};
    QDate TARIH = {};
    int KNO = 0;
    /// -1 until the sale has written the person.
    int REZKISIID = -1;
};

/// The save check of "Misafir Bilgisi": a name and a surname of more than one character and an
/// identity number of more than nine; false after "Lütfen Doldurunuz".
bool guestRecordComplete(TFSDM &sdm, const GuestRecord &guest);

/// One lost-card sale ("F6: K.Kart Satışı"): the screen asks the questions and reads the cards,
/// this class checks them and writes the sale.
class LostCardSale
{
public:
    explicit LostCardSale(TFDM &dm);

    /// The fee of a new card: "Kart" / "Kayip Kart Ucreti".
    double fee() const;

    /// The lost card's holder and credit: false after "<card> nolu harcama kartı bulunamadı."
    /// when no open park folio holds it.
    bool setLostCard(const QString &kartNo);
    bool hasLostCard() const { return !m_lostCard.isEmpty(); }
    QString lostCard() const { return m_lostCard; }
    /// The lost card's balance (credit is negative).
    double lostBalance() const { return m_lostBalance; }

    /// The new card read: 8 characters, in no use today and in a range of replacement cards;
    /// false after the reason.
    bool setNewCard(const QString &kartNo);
    QString newCard() const { return m_newCard; }

    /// The fee is paid at the desk: there is no lost card, or its credit does not cover it.
    bool paymentNeeded() const;
    /// The person a card without a lost card is sold to (the dialog's record), on the daily
    /// park folio.
    GuestRecord newGuest() const;

    /// Writes the sale in one transaction: the lost card's row or the new person, the payment
    /// (when needed) and the fee postings, and the lost card's person and day card row moved to
    /// the new card. `guest` is the new person (no lost card); `payment` the payment taken (when
    /// needed). True after "İşlem Tamamlandı."; false after the reason, with nothing written.
    /// Database errors propagate with nothing written.
    bool sell(const GuestRecord *guest, const OdemeBilgisi *payment);

private:
    bool newCardRefused(const QString &kartNo, bool underLock);

    TFDM &m_dm;
    TFSDM &m_sdm;
    QString m_lostCard;
    int m_lostKisiId = 0;
    int m_lostKno = 0;
    double m_lostBalance = 0;
    QString m_newCard;
};

} // namespace vp::park
