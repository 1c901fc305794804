// Credit loading on a spending card: the amount paid in TL, a foreign currency or by card at the
// day's rate, posted as credit on the card holder's folio (the park's, or the hotel's for a hotel
// guest) in one transaction, and its receipt.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class TFDM;
class TFSDM;

namespace vp {
class ReportOutputs;
}

namespace vp::park {

/// The receipt layouts of the three loadings.
inline const QString IlkKrediFisi = QStringLiteral("PIlkKredi");
inline const QString EkKrediFisi = QStringLiteral("PEkKredi");
inline const QString OtelKrediFisi = QStringLiteral("OtelKrediYukleme");

/// The record of the dialog "Kredi Yükleme", which is also the receipt's data.
struct CreditRecord
{
    /// The card's balance before loading (credit is negative).
    double KARTBAKIYE = 0;
    QString DOVIZKODU = {};
    /// The amount paid, in the chosen currency.
    double VPARA = 0;
    /// The amount loaded, in TL.
    double KPARA = 0;
    QString AD = {};
    QString SOYAD = {};
    int REZKISIID = -1;
    QDate TARIH = {};
    QDateTime SAAT = {};
    /// The balance after loading: KARTBAKIYE - KPARA.
    double SONKREDI = 0;
};

/// One credit loading: the dialog's rules (amount, currency, the lira amount at the day's rate)
/// and the posting with its receipt.
class CreditLoading
{
public:
    /// `layout` is the receipt's layout without ".RPF"; `hotel` loads a hotel guest's card.
    CreditLoading(TFDM &dm, const QString &kartNo, const QString &layout, bool hotel);

    QString kartNo() const { return m_kartNo; }
    QString layout() const { return m_layout; }
    bool hotel() const { return m_hotel; }

    /// A park card: the balance of the current person of the postings, who is to be loaded on
    /// the folio `folyoNo`, with the names the desk shows.
    void prepare(int folyoNo, const QString &ad, const QString &soyad);
    /// A hotel guest's card: the guest of an open hotel folio who carries it, with the balance of
    /// the guest's lines; false after "Kart Bulunamadı". The guest becomes the current person.
    bool prepareHotel();

    CreditRecord t;

    /// The currency chosen ("TL", "EURO", "USD", "GBP" or "VISA", which counts as TL).
    QString doviz() const { return m_doviz; }
    void setDoviz(const QString &doviz);
    /// An amount button: the amount paid becomes its value.
    void setAmount(double amount);
    /// The amount typed, with the decimal comma or point; a text that is no number pays nothing.
    void setAmountText(const QString &text);
    /// Whether the amount typed is a number.
    bool amountIsNumber() const { return m_amountIsNumber; }

    /// KPARA = VPARA at the program date's rate of the currency (VISA at 1) in the rate column
    /// of credit loading.
    void TutarHesapla();
    /// Takes the payment when the lira amount is above 0: the currency, the date and time and
    /// the balance after it. False, after the reason, when the amount is no number, zero or
    /// negative, or the currency has no rate for the day; the dialog stays open then.
    bool KrediOnayla();

    /// Posts the credit in one transaction on the card holder's database, with the balance read
    /// again under the card's lock; false after the reason when there is nothing to post.
    /// Database errors propagate with nothing written.
    bool save();
    /// The receipt "<layout>.RPF" on the workstation's credit printer; a failure is told.
    bool printReceipt(vp::ReportOutputs *outputs);

    /// The clock of the receipt's time; the tests set it.
    std::function<QDateTime()> simdi = [] { return QDateTime::currentDateTime(); };

private:
    /// The hotel guest's balance: the lines of the folio on the guest's person number.
    double hotelBalance();

    TFDM &m_dm;
    TFSDM &m_sdm;
    QString m_kartNo;
    QString m_layout;
    bool m_hotel;
    QString m_doviz = QStringLiteral("TL");
    bool m_amountIsNumber = true;
    int m_folyoNo = 0;
    /// The hotel guest's person number (SIRA as text) on the folio.
    QString m_kisiNo = QStringLiteral("1");
};

} // namespace vp::park
