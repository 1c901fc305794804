// The login check, the access log, the user folder and the password change, without a screen.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TFSDM;

namespace vp {

/// One row of the login's company chooser.
struct CompanyChoice
{
    int id = 0;
    QString name;
    QString connectionString;
};

/// One row of the login's language chooser.
struct LanguageChoice
{
    QString code;
    QString name;
};

/// What the login form hands over when OK is pressed.
struct LoginAttempt
{
    QString userCode;
    QString password;
    /// The chooser's language code; empty when none is chosen.
    QString language;
    /// The chosen company; id 0 when none.
    CompanyChoice company;
    /// True while the user-code field has the focus: Enter there only moves on.
    bool userCodeFocused = false;
};

enum class LoginField { None, UserCode, Password };

struct LoginResult
{
    enum Outcome {
        LoggedIn,
        /// A check refused the login; the message was shown and the form stays open.
        Stopped,
        /// Enter in the user-code field: the focus goes to the password.
        MoveToPassword,
        /// The user has no password yet: one must be set (SetFirstPassword) before the login.
        MustSetPassword,
    };
    Outcome outcome = Stopped;
    QString message;
    LoginField focus = LoginField::None;
    /// The temporary password was used: the password change must follow.
    bool mustChangePassword = false;
};

/// The steps of the login forms, so that the forms only collect input and show the results.
/// Messages are Turkish on a Turkish system and English otherwise, as the forms' captions.
class Login
{
public:
    /// `turkishSystem` chooses the language of the messages, as the system's language does.
    explicit Login(TFSDM &module, bool turkishSystem = defaultTurkish());
    static bool defaultTurkish();

    /// The form's creation: the [USER] columns the login needs, the one-time fill of
    /// COKLUCALISMA, and a password column wide enough for hashes.
    void prepare();
    /// The form's showing: the one-time [USER] update, the access row "P", the login state
    /// cleared. Returns the user code to propose when the field holds `currentCode`.
    QString beginShow(const QString &currentCode);
    /// Every company of the set-up database; the table is created when it cannot be read. Empty in
    /// the local-file mode.
    QList<CompanyChoice> companies();
    /// Whether the company chooser is shown on this workstation.
    bool companyChoiceVisible();
    /// The languages of the set-up database; empty in the local-file mode.
    QList<LanguageChoice> languages();
    /// The language stored for a user code (leaving the user-code field).
    QString languageOfUser(const QString &userCode);
    /// The program language a chooser code stands for ("tr" for none, "TURKISH" and "TR").
    static QString normalisedLanguage(const QString &code);

    /// The OK button: every check in its order; on success the login state is filled.
    LoginResult check(const LoginAttempt &attempt);
    /// Sets the first password of a user who has none, then logs in with it.
    LoginResult setFirstPassword(const LoginAttempt &attempt, const QString &again);
    /// Cancel: asks "Program Kapanacaktır ; Emin misiniz ?"; true when the program is to end.
    bool confirmCancel();

    /// The access row of the user in ERISIM with the status letter ("P" or "A").
    void LogAccess(const QString &status);
    /// The user text and id the main connection carries.
    void ApplyConnectionUserName();
    /// Users/ and Users/<user code>/ in the data folder; the user folder of the login state.
    void CreateUserFolder();

    struct ChangeResult
    {
        bool changed = false;
        QString message;
        LoginField focus = LoginField::None;
    };
    /// The password change dialog's Save.
    ChangeResult changePassword(const QString &userCode, const QString &oldPassword,
        const QString &newPassword, const QString &again);

    /// The setting key that marks the month's password change of a user ("Login" section).
    static QString MonthlyPasswordKey(const QDate &day, const QString &userCode);

    /// Loads the dictionary of the chosen language (the translation engine sets it).
    std::function<void()> loadDictionary;
    /// Translates the open forms after a login (the main window sets it).
    std::function<void()> translateForms;

private:
    QString text(const char *turkish, const char *english) const;
    LoginResult stop(const QString &message, LoginField focus);
    void ensureFirstUser(const QString &chosenLanguage);
    void prepareEntryFlags();
    void prepareModuleLevels();
    void readBranch(const QString &subeId, const QString &userCode);
    QString temporaryPasswordHash();
    void storePasswordHash(const QString &userCode, const QString &hash);

    TFSDM &m_module;
    bool m_turkish = true;
};

} // namespace vp
