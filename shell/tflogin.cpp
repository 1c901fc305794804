/*
 * Collects user code, password, language and company, and has m_login check them until the login
 * succeeds or the user gives up. FormShow resets the dialog for a showing, tryLogin carries one
 * attempt from the fields to accept(), and reject() guards the way out. Changes of the language go
 * straight into the shared vp::loginState(), before the login itself. TFLogin2 adds the company
 * through two virtual methods: FormShow calls showCompanies, and tryLogin calls chosenCompany.
 */
#include "shell/tflogin.h"

#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/uppercaseedit.h"
#include "platform/sql/sqlconnection.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFLogin::TFLogin(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
    , m_login(*module)
{
    const bool turkish = vp::Login::defaultTurkish();
    setObjectName(u"FLogin"_s);
    setWindowTitle(u"Nemra Login"_s);
    // CustomizeWindowHint switches off the default title bar buttons and WindowTitleHint brings
    // back the bare title, so the window has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *outer = new QVBoxLayout(this);
    m_fields = new QFormLayout;
    outer->addLayout(m_fields);
    m_userCode = new QLineEdit(this);
    m_userCode->setObjectName(u"edKodu"_s);
    m_userCode->setMaxLength(15);
    upperCaseAsTyped(m_userCode);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"edSifre"_s);
    m_password->setEchoMode(QLineEdit::Password);
    upperCaseAsTyped(m_password);
    m_language = new QComboBox(this);
    m_language->setObjectName(u"cbDil"_s);
    m_languageLabel = new QLabel(turkish ? u"Dil"_s : u"Lang"_s, this);
    m_fields->addRow(new QLabel(turkish ? u"Kodu"_s : u"User"_s, this), m_userCode);
    m_fields->addRow(new QLabel(turkish ? u"Şifre"_s : u"Password"_s, this), m_password);
    m_fields->addRow(m_languageLabel, m_language);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(turkish ? u"&Tamam"_s : u"&Ok"_s, this);
    m_ok->setObjectName(u"btnTamam"_s);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(turkish ? u"&Vazgeç"_s : u"&Cancel"_s, this);
    m_cancel->setObjectName(u"btnVazgec"_s);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    // The dialog follows its layout's size, so it shrinks and grows as the language and company
    // rows are hidden or shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { tryLogin(); });
    connect(m_cancel, &QPushButton::clicked, this, &TFLogin::reject);
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] { languageChanged(); });
    // The filter sees Return in both fields before they do, and notices when the user code loses
    // the focus.
    m_userCode->installEventFilter(this);
    m_password->installEventFilter(this);
}

void TFLogin::FormCreate()
{
    TFormML::FormCreate();
    m_login.prepare();
}

void TFLogin::FormShow()
{
    TFormML::FormShow();
    // Must be reset before fillLanguages, which ends in chooseUserLanguage; a choice left from an
    // earlier showing would suppress the proposal there.
    m_languageChosen = false;
    showCompanies();
    m_userCode->setText(m_login.beginShow(m_userCode->text()));
    m_password->clear();
    // Outside server mode the language row is hidden and not filled.
    const bool serverMode = module()->Settings.SqlServerMode;
    m_languageLabel->setVisible(serverMode);
    m_language->setVisible(serverMode);
    if (serverMode)
        fillLanguages();
    m_userCode->setFocus();
    raise();
    activateWindow();
}

void TFLogin::fillLanguages()
{
    // Clearing, adding the first item and resetting the index can each emit currentIndexChanged.
    // Without m_filling, languageChanged would take that for the user's choice and overwrite the
    // login language. The flag is lowered before chooseUserLanguage, whose proposal must get
    // through.
    m_filling = true;
    m_language->clear();
    for (const vp::LanguageChoice &l : m_login.languages())
        m_language->addItem(l.name, l.code);
    m_language->setCurrentIndex(-1);
    m_filling = false;
    chooseUserLanguage();
}

void TFLogin::chooseUserLanguage()
{
    // isVisible() is false as long as the dialog itself is not shown, so the server mode setting
    // counts as well.
    if (!m_language->isVisible() && !module()->Settings.SqlServerMode)
        return;
    // A language the user has chosen on this login holds.
    if (m_languageChosen)
        return;
    const QString code = m_userCode->text().trimmed();
    if (code.isEmpty())
        return;
    const QString language = m_login.languageOfUser(code);
    // Compares without regard to case, so a stored "TR" finds the entry "tr". An unknown language
    // gives -1 and leaves the box as it is.
    const int at = m_language->findData(language, Qt::UserRole, Qt::MatchFixedString);
    if (at >= 0) {
        // setCurrentIndex emits its signal before it returns, so languageChanged runs between the
        // two assignments and sees m_proposing set. The proposal thus reaches the login state
        // without counting as the user's choice.
        m_proposing = true;
        m_language->setCurrentIndex(at);
        m_proposing = false;
    }
}

void TFLogin::languageChanged()
{
    if (m_filling)
        return;
    if (!m_proposing)
        m_languageChosen = true;
    vp::LoginState &s = vp::loginState();
    s.language = vp::Login::normalisedLanguage(m_language->currentData().toString());
    // Compared with the normalised code: "tr" gives false, and any other value, an empty one
    // included, gives true.
    s.notTurkish = s.language != u"tr"_s;
}

void TFLogin::focusField(vp::LoginField field)
{
    if (field == vp::LoginField::UserCode) {
        m_userCode->setFocus();
    } else if (field == vp::LoginField::Password) {
        m_password->setFocus();
        // Selected as a whole, so that the next keystroke replaces the refused password.
        m_password->selectAll();
    }
}

// Asks for the new password twice and leaves the comparison to setFirstPassword. Cancelling either
// prompt returns false before anything is stored through m_login. The result of setFirstPassword
// stays in here: tryLogin learns just whether the user is logged in.
bool TFLogin::askFirstPassword(vp::LoginAttempt &attempt)
{
    vp::UserInteraction &ui = module()->ui();
    ui.showMessage(vp::MessageKind::Information,
        vp::Login::defaultTurkish() ? u"Lütfen kullanıcı için bir şifre belirleyiniz."_s
                                    : u"Please set a password for the user."_s);
    QString first;
    QString again;
    if (!ui.askUserPassword(module()->TranslateText(u"Yeni Şifre"_s), first))
        return false;
    if (!ui.askUserPassword(module()->TranslateText(u"Yeni Şifre Tekrar"_s), again))
        return false;
    attempt.password = first;
    const vp::LoginResult r = m_login.setFirstPassword(attempt, again);
    focusField(r.focus);
    return r.outcome == vp::LoginResult::LoggedIn;
}

bool TFLogin::tryLogin()
{
    vp::LoginAttempt attempt;
    attempt.userCode = m_userCode->text();
    attempt.password = m_password->text();
    // Index -1 means that no language is chosen, and is passed on as an empty text.
    attempt.language
        = m_language->currentIndex() >= 0 ? m_language->currentData().toString() : QString();
    attempt.company = chosenCompany();
    attempt.userCodeFocused = m_userCode->hasFocus();
    vp::LoginResult result;
    // Starts as false, so a check that is broken off part way leaves the dialog open.
    bool loggedIn = false;
    // A database that cannot be reached is told with the server's words; the login stays open.
    const auto refused = [&](const QString &message) {
        module()->ui().showMessage(vp::MessageKind::Error, message);
        loggedIn = false;
    };
    try {
        vp::runAbortable([&] {
            result = m_login.check(attempt);
            if (result.outcome == vp::LoginResult::MustSetPassword)
                loggedIn = askFirstPassword(attempt);
            else
                loggedIn = result.outcome == vp::LoginResult::LoggedIn;
        });
    } catch (const std::exception &e) {
        refused(vp::sql::errorMessage(e));
    }
    if (!loggedIn) {
        focusField(result.focus);
        return false;
    }
    // Closed first, so that the password change does not open beneath a login that stays on top.
    // changePassword still runs before exec() returns to the caller.
    accept();
    if (result.mustChangePassword && changePassword)
        changePassword();
    return true;
}

// QDialog leads Esc and an accepted close event through here too. If the question is answered with
// No, the dialog stays visible and the attempt continues.
void TFLogin::reject()
{
    // Cancel, Esc and a close while nobody is logged in end the program once confirmed.
    if (vp::loginState().loggedIn || m_login.confirmCancel())
        TFormML::reject();
}

void TFLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers().testFlag(Qt::AltModifier)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *box = qobject_cast<QComboBox *>(focusWidget());
        // With the list dropped down, Return belongs to the list and picks the entry.
        if (box && box->view()->isVisible())
            return TFormML::keyPressEvent(event);
        // On a closed box Return moves to the next field; passed on, it would press the default
        // button OK.
        if (box) {
            focusNextChild();
            event->accept();
            return;
        }
    }
    TFormML::keyPressEvent(event);
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_userCode) {
                m_password->setFocus();
                // Return must end here: QLineEdit lets it go on to the dialog, whose default
                // button would start a login, in the password field a second one.
                return true;
            }
            if (watched == m_password) {
                tryLogin();
                return true;
            }
        }
    }
    // Leaving the user code is the moment its language can be looked up. The event itself is
    // passed on.
    if (event->type() == QEvent::FocusOut && watched == m_userCode)
        chooseUserLanguage();
    return TFormML::eventFilter(watched, event);
}

void TFLogin::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4) is not a way out of the login.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // Reached by a close() from the program, which is not spontaneous.
    TFormML::closeEvent(event);
}

TFLogin2::TFLogin2(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFLogin(module, dictionary, parent)
{
    setObjectName(u"FLogin2"_s);
    setWindowTitle(u"Login"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_company = new QComboBox(this);
    m_company->setObjectName(u"cbSirket"_s);
    m_fields->insertRow(0, new QLabel(u"Şirket"_s, this), m_company);
    // Until a language is chosen, a change of company sets the login to Turkish. Filling the box
    // in showCompanies can emit this signal too; a proposal from fillLanguages comes later in
    // FormShow and then replaces the value.
    connect(m_company, &QComboBox::currentIndexChanged, this, [this] {
        vp::LoginState &s = vp::loginState();
        if (languageBox()->currentIndex() < 0) {
            s.language = u"tr"_s;
            s.notTurkish = false;
        }
    });
}

// m_companies keeps the same order as the entries of the box, because chosenCompany uses the box's
// index to look into it. The index is reset to -1 since adding the first entry selects it, and a
// company should be the user's own choice.
void TFLogin2::showCompanies()
{
    m_companies = login().companies();
    m_company->clear();
    for (const vp::CompanyChoice &c : std::as_const(m_companies))
        m_company->addItem(c.name, c.id);
    m_company->setCurrentIndex(-1);
    const bool visible = login().companyChoiceVisible();
    m_company->setVisible(visible);
    if (QWidget *label = m_fields->labelForField(m_company))
        label->setVisible(visible);
}

vp::CompanyChoice TFLogin2::chosenCompany() const
{
    const int at = m_company->currentIndex();
    // A hidden box counts as no choice, whatever its index; the caller then gets a default
    // CompanyChoice.
    if (at < 0 || at >= m_companies.size() || !m_company->isVisible())
        return {};
    return m_companies.at(at);
}

} // namespace vp::gui
