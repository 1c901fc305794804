// The SMS form "Mobilus SMS": one message to the mobile numbers of the phone book's selected
// contacts, the account, its credit and originators, and a single send to a typed number.
#pragma once

#include "forms/gui/tformml.h"
#include "remote/sendsms.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vp::gui {

class TFSendSMS : public TFormML
{
    Q_OBJECT

public:
    /// The mobile numbers of the phone book's selected contacts, from the last selected to the
    /// first; the bulk send runs only while there is a phone book to ask.
    using SelectedNumbers = std::function<QStringList()>;

    TFSendSMS(TFSDM &module, SelectedNumbers selectedNumbers, QWidget *parent = nullptr);

    /// Empties the fields and reads the settings; the base form's steps are not run.
    void FormCreate() override;
    void FormShow() override;

    void BitBtn1Click();
    void btnGetCreditOriginatorClick();
    void btnSendClick();

    vp::remote::SmsSending &sending() { return m_sms; }

    QTabWidget *Pages = nullptr;
    QPlainTextEdit *memMsg = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BtnVazgec = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPw = nullptr;
    QLineEdit *txtCompany = nullptr;
    QLineEdit *txtCredit = nullptr;
    QComboBox *cmbOriginator = nullptr;
    QPushButton *btnGetCreditOriginator = nullptr;
    QLineEdit *txtGSMNu = nullptr;
    QPushButton *btnSend = nullptr;

private:
    /// The form's fields into the logic before a command, and back after it.
    void toLogic();
    void fromLogic();
    void run(const std::function<void()> &command);

    TFSDM &m_sdm;
    SelectedNumbers m_selectedNumbers;
    vp::remote::SmsSending m_sms;
};

} // namespace vp::gui
