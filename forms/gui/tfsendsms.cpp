/*
 * Builds the SMS dialog and passes its work to the sending logic in m_sms. The widgets and that
 * object hold the same values twice: run() copies the widgets in, executes a command and copies
 * the results back out. FormCreate() does the first filling. The click handlers therefore work on
 * m_sms alone and rely on run() around them.
 */
#include "forms/gui/tfsendsms.h"

#include "core/tfsdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFSendSMS::TFSendSMS(TFSDM &module, SelectedNumbers selectedNumbers, QWidget *parent)
    : TFormML(&module, nullptr, parent)
    , m_sdm(module)
    , m_selectedNumbers(std::move(selectedNumbers))
    , m_sms(module)
{
    setObjectName(u"FSendSMS"_s);
    setWindowTitle(u"Mobilus SMS"_s);
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(u"PageControl1"_s);
    // Only the first page is ever shown; the second holds the account for the commands.
    Pages->tabBar()->hide();
    layout->addWidget(Pages);

    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    auto *messageBox = new QGroupBox(u"Mesajınız"_s, first);
    auto *messageLayout = new QVBoxLayout(messageBox);
    memMsg = new QPlainTextEdit(messageBox);
    memMsg->setObjectName(u"memMsg"_s);
    messageLayout->addWidget(memMsg);
    firstLayout->addWidget(messageBox, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(u"&Mesajı Gönder"_s, first);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BtnVazgec = new QPushButton(u"&Vazgeç"_s, first);
    BtnVazgec->setObjectName(u"BtnVazgec"_s);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtnVazgec);
    firstLayout->addLayout(buttons);
    Pages->addTab(first, u"Mesajınız"_s);

    auto *second = new QWidget;
    auto *secondLayout = new QVBoxLayout(second);
    auto *account = new QGroupBox(u"Kullanıcı Bilgileri"_s, second);
    auto *accountForm = new QFormLayout(account);
    auto lineEdit = [](QWidget *owner, const QString &name) {
        auto *e = new QLineEdit(owner);
        e->setObjectName(name);
        return e;
    };
    txtUser = lineEdit(account, u"txtUser"_s);
    txtPw = lineEdit(account, u"txtPw"_s);
    txtPw->setEchoMode(QLineEdit::Password);
    txtCompany = lineEdit(account, u"txtCompany"_s);
    // The company code opens the account with the password: it is typed masked too.
    txtCompany->setEchoMode(QLineEdit::Password);
    accountForm->addRow(u"Kullanıcı"_s, txtUser);
    accountForm->addRow(u"Şifre"_s, txtPw);
    accountForm->addRow(u"Şirket"_s, txtCompany);
    secondLayout->addWidget(account);
    auto *creditBox = new QGroupBox(u"Kredi - Originator Bilgileri"_s, second);
    auto *creditForm = new QFormLayout(creditBox);
    txtCredit = lineEdit(creditBox, u"txtCredit"_s);
    cmbOriginator = new QComboBox(creditBox);
    cmbOriginator->setObjectName(u"cmbOriginator"_s);
    cmbOriginator->setEditable(true);
    btnGetCreditOriginator = new QPushButton(u"Bilgileri İste"_s, creditBox);
    btnGetCreditOriginator->setObjectName(u"btnGetCreditOriginator"_s);
    creditForm->addRow(txtCredit);
    creditForm->addRow(cmbOriginator);
    creditForm->addRow(btnGetCreditOriginator);
    secondLayout->addWidget(creditBox);
    auto *single = new QGroupBox(u"Özel Mesaj"_s, second);
    auto *singleForm = new QFormLayout(single);
    txtGSMNu = lineEdit(single, u"txtGSMNu"_s);
    btnSend = new QPushButton(u"Gönder"_s, single);
    btnSend->setObjectName(u"btnSend"_s);
    singleForm->addRow(u"GSM Numarası"_s, txtGSMNu);
    singleForm->addRow(btnSend);
    secondLayout->addWidget(single);
    Pages->addTab(second, u"Kullanıcı Bilgileri"_s);

    // The three commands go through run(), so each sees the fields as they stand at the click.
    // Cancel goes straight to reject() and copies nothing.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run([this] { BitBtn1Click(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGetCreditOriginator, &QPushButton::clicked, this,
        [this] { run([this] { btnGetCreditOriginatorClick(); }); });
    connect(btnSend, &QPushButton::clicked, this, [this] { run([this] { btnSendClick(); }); });
}

// The logic is initialised first because fromLogic() shows whatever it holds; in the other order
// the widgets would keep the values from before the initialisation.
void TFSendSMS::FormCreate()
{
    m_sms.FormCreate();
    fromLogic();
}

// Left empty so that the inherited show step does not run; the fields keep what FormCreate() put
// there.
void TFSendSMS::FormShow() { }

void TFSendSMS::toLogic()
{
    m_sms.user = txtUser->text();
    m_sms.password = txtPw->text();
    m_sms.company = txtCompany->text();
    m_sms.gsmNumber = txtGSMNu->text();
    m_sms.credit = txtCredit->text();
    m_sms.originator = cmbOriginator->currentText();
    const QString text = memMsg->toPlainText();
    // Splitting an empty text would give a list with one empty line, and fromLogic() could not
    // tell it from a message. With the test, no text gives no lines, while "a", a line break and
    // "b" give two.
    m_sms.messageLines = text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TFSendSMS::fromLogic()
{
    txtUser->setText(m_sms.user);
    txtPw->setText(m_sms.password);
    txtCompany->setText(m_sms.company);
    txtGSMNu->setText(m_sms.gsmNumber);
    txtCredit->setText(m_sms.credit);
    cmbOriginator->clear();
    cmbOriginator->addItems(m_sms.originators);
    // Comes last because clearing and refilling the list changes the combo's text; set earlier,
    // the originator in use would be replaced by the first entry of the list.
    cmbOriginator->setEditText(m_sms.originator);
    // Message lines go back only as an emptied list. Otherwise the editor is left untouched, which
    // keeps the user's cursor position and undo steps.
    if (m_sms.messageLines.isEmpty())
        memMsg->clear();
}

// The order matters: the command reads m_sms, so the widgets are copied first, and what it changed
// becomes visible only through the copy afterwards.
void TFSendSMS::run(const std::function<void()> &command)
{
    toLogic();
    vp::runUserAction(m_sdm.ui(), command);
    fromLogic();
}

// Must be called through run(); called directly it would send the message text of the last copy.
// Without a source of numbers it does nothing. The form closes only when BulkSend() returns true,
// so after a false result the text is still there to try again. Control returns to run() after
// accept(), and the values are still copied back.
void TFSendSMS::BitBtn1Click()
{
    if (!m_selectedNumbers)
        return;
    if (m_sms.BulkSend(m_selectedNumbers()))
        accept();
}

// Credit and originators reach the widgets only through the fromLogic() that run() performs
// afterwards.
void TFSendSMS::btnGetCreditOriginatorClick() { m_sms.GetCreditOriginator(); }

// Uses the number and message that toLogic() stored, not the widgets, and leaves the form open
// whatever the outcome.
void TFSendSMS::btnSendClick() { m_sms.Send(); }

} // namespace vp::gui
