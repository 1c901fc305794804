// The refund at the exit: the credit left on a spending card paid back in cash, the guest's
// unbilled spending invoiced and the card's postings linked to the invoice, in one transaction,
// and the refund receipt.
#pragma once

#include "park/spendingcarddesk.h"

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

/// The receipt layout of a refund.
inline const QString IadeFisi = QStringLiteral("PIadeKredi");

/// The record of the dialog "Kredi İade", which is also the receipt's data.
struct RefundRecord
{
    QString AD = {};
    QString SOYAD = {};
    QString VATNO = {};
    QDate ILKTARIH = {};
    QDate SONTARIH = {};
    /// The sum of the person's postings; credit left is negative.
    double IADETUTARI = 0;
    /// Cash loaded and refunded before, card loaded and refunded before.
    double NAKITY = 0;
    double NAKITIADE = 0;
    double VISAY = 0;
    double VISAIADE = 0;
    QDate TARIH = {};
    QDateTime SAAT = {};
    int REZKISIID = -1;
    /// The total of the invoice of the unbilled spending; 0 when none was made.
    double FATBORC = 0;
};

/// How the start of a refund ended.
enum class RefundStart {
    /// The guest still holds a locker key and the cashier chose to take it back first: the key
    /// return opens for the current person on the park's keys.
    ToKeyReturn,
    /// "Bakiye Bulunamadı": the person has no posting.
    NoBalance,
    /// The dialog shows the record.
    Ready
};

/// The refund of the current person of the postings (KrediIadeEt); the dialog binds to `t`.
class CreditRefund
{
public:
    explicit CreditRefund(TFDM &dm);

    /// The key check and the sums of the person's postings into the record, with the desk's
    /// person data.
    RefundStart start(const DeskRecord &person);
    /// The guest holds a locker key and the refund goes on ("ANAHTAR İADE EDİLMEMİŞ").
    bool keyNotReturned() const { return m_keyNotReturned; }

    RefundRecord t;
    /// The dialog's "İade İşlemi": the question "İade İşlemi Yapılacak. Devam Edilsin mi?"; its
    /// answer is the flag.
    bool confirm();
    bool flag() const { return m_flag; }

    /// After the dialog closed with OK and the flag set: pays back the credit left as a cash
    /// posting on the daily park folio, invoices the unbilled spending ("Harcama") and links the
    /// person's unbilled postings to it, in one transaction under the card's lock. False after
    /// the reason when there is no credit to pay back or it changed since it was shown;
    /// database errors propagate with nothing written.
    bool refund();
    /// FATID of the spending invoice of the last refund; 0 when none was made.
    int invoiceId() const { return m_invoiceId; }
    /// The receipt "PIadeKredi.RPF" on the workstation's credit printer; a failure is told.
    bool printReceipt(vp::ReportOutputs *outputs);

    /// The clock of the receipt's time; the tests set it.
    std::function<QDateTime()> simdi = [] { return QDateTime::currentDateTime(); };

private:
    int writeSpendingInvoice(int kisiId);

    TFDM &m_dm;
    TFSDM &m_sdm;
    bool m_keyNotReturned = false;
    bool m_flag = false;
    int m_invoiceId = 0;
};

} // namespace vp::park
