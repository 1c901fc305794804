// The spending-card desk's rules: the card read at the top of the desk (an entry card, or the
// spending card of a folio person for more credit or the refund), the blank spending card given
// to the holder of a paid entry card, and the names an agency guest types before the first
// credit.
#pragma once

#include <QDate>
#include <QString>

class TFDM;
class TFSDM;

namespace vp::park {

/// The desk's working record: the person the desk works on, as its fields show it.
struct DeskRecord
{
    QString ADI = {};
    QString SOYAD = {};
    /// The identity number, 11 characters.
    QString VATNO = {};
    QDate ILKTARIH = {};
    QDate SONTARIH = {};
    /// The entry card of the guest.
    QString GKARTNO = {};
    /// The spending card being given.
    QString HKARTNO = {};
    /// The card read at the top of the desk.
    QString KARTNO = {};
    /// 1 agency, 2 walk-in, 3 foreign walk-in, -1 a person without an entry; 0 while none.
    int GIRISTURID = 0;
    /// The folio person of the card; -1 while none exists.
    int REZKISIID = -1;
};

/// What the card read at the top of the desk leads to.
enum class DeskCardRead {
    /// Its reason was told; the working record is discarded.
    Refused,
    /// An entry card: the spending card is read next.
    EntryCard,
    /// The entry card of an agency guest without an identity number: the names come first.
    EntryCardNeedsPerson,
    /// A spending card without postings: the first credit (IlkKrediYukle).
    FirstCredit,
    /// A spending card with postings, on the credit tab: more credit ("PEkKredi").
    MoreCredit,
    /// A spending card on the refund tab: the refund (KrediIadeEt).
    Refund
};

/// The fields KisiBilgileriKontrol checks as the cashier leaves them.
enum class PersonField { Name, Surname, Identity };

/// The rules of the desk "Park Müşteri Harcama Kartı"; the screen binds its fields to `record`
/// and its tabs to `refundTab`, and opens the credit and refund dialogs the reads lead to.
class SpendingCardDesk
{
public:
    explicit SpendingCardDesk(TFDM &dm);

    TFDM &dm() { return m_dm; }

    DeskRecord record;
    /// The refund tab "F3: Kredi İade" is selected (else the credit tab).
    bool refundTab = false;

    // The desk's state, overwritten by the next read.
    /// GIRISID of the entry of the last entry card read.
    int girisId() const { return m_girisId; }
    /// KNO of the folio the desk posts on.
    int folyoNo() const { return m_folyoNo; }
    /// GIRISTURID of the last person or entry read.
    int girisTuru() const { return m_girisTuru; }

    /// The card read at the top (cxDBKartNoPropertiesValidate): refused when it passed the exit
    /// today, is blocked, lost or in no range; the spending card of a folio person becomes the
    /// current person of the postings; an entry card of today without a spending card fills the
    /// working record. Nothing is written.
    DeskCardRead readCard(const QString &kartNo);
    /// The blank spending card read (dbTEHarcamaKartNoPropertiesValidate): checked, then given to
    /// the entry card's guest in one transaction (the day card row re-keyed to it, a folio person
    /// on the daily park folio with its park record). True when given; the first credit
    /// ("PIlkKredi") follows. False after the reason.
    bool readSpendingCard(const QString &kartNo);

    /// Whether the name, surname and identity fields are typed here (agency guests and persons
    /// without an entry) rather than shown from the entry.
    bool kimlikYazilir() const { return record.GIRISTURID <= 1; }
    /// The identity field is shown (agency guests only).
    bool kimlikGosterilir() const { return record.GIRISTURID == 1; }

    /// The check of a name field the cashier leaves (only while the names are typed here):
    /// false after "Ad Giriniz", "Soyad Giriniz" or "TCKimlik No 11 karakter olmalıdır.".
    bool KisiBilgileriKontrol(PersonField field);
    /// The first credit of the current person: false when an agency guest's names are still to
    /// be typed (they are emptied); otherwise the names typed are saved on the person and true:
    /// the credit dialog ("PIlkKredi") follows.
    bool IlkKrediYukle();

    /// Starts a new working record (after a refusal, a credit loading and a refund).
    void discardRecord() { record = DeskRecord(); }

private:
    bool refuseCard(const QString &message);
    void issue(const QString &kartNo);

    TFDM &m_dm;
    TFSDM &m_sdm;
    int m_girisId = 0;
    int m_folyoNo = 0;
    int m_girisTuru = 0;
};

/// The folio kind of a person given a card at the desk, by the kind of the guest's entry.
int deskFolioKind(int girisTuru);

} // namespace vp::park
