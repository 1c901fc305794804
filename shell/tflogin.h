// The login windows: user code, password and language, and in the main window's form the company.
#pragma once

#include "core/login.h"
#include "forms/gui/tformml.h"

#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vp::gui {

/// The login dialog. Accepted after a successful login; rejected when the program is to end
/// (Cancel answered with Yes, or the window closed while nobody is logged in).
class TFLogin : public TFormML
{
    Q_OBJECT

public:
    TFLogin(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    vp::Login &login() { return m_login; }

    QLineEdit *userCodeEdit() const { return m_userCode; }
    QLineEdit *passwordEdit() const { return m_password; }
    QComboBox *languageBox() const { return m_language; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    /// The OK button's work; true when the user is logged in and the dialog closed.
    bool tryLogin();
    /// The password change that a temporary password forces (the change dialog is handed in).
    std::function<void()> changePassword;

    void FormCreate() override;
    void FormShow() override;

protected:
    /// The company part of the main window's login; nothing here.
    virtual vp::CompanyChoice chosenCompany() const { return {}; }
    virtual void showCompanies() { }
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    /// The rows of the fields; the main window's login puts the company on top.
    QFormLayout *m_fields;

private:
    void fillLanguages();
    void chooseUserLanguage();
    void languageChanged();
    void focusField(vp::LoginField field);
    bool askFirstPassword(vp::LoginAttempt &attempt);

    vp::Login m_login;
    QLineEdit *m_userCode;
    QLineEdit *m_password;
    QLabel *m_languageLabel;
    QComboBox *m_language;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_filling = false;
    /// The chooser is set to the user's stored language (not the user's own choice).
    bool m_proposing = false;
    /// The user chose a language on this showing of the login.
    bool m_languageChosen = false;
};

/// The login of the main window: stays on top and lets the user choose the company.
class TFLogin2 : public TFLogin
{
    Q_OBJECT

public:
    TFLogin2(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    QComboBox *companyBox() const { return m_company; }

protected:
    vp::CompanyChoice chosenCompany() const override;
    void showCompanies() override;

private:
    QComboBox *m_company;
    QList<vp::CompanyChoice> m_companies;
};

} // namespace vp::gui
