// Who is logged in: set by the login, read everywhere.
#pragma once

#include <QString>

namespace vp {

/// The login state of the running program; the main connection carries copies of the user code,
/// language, branch and user id.
struct LoginState
{
    QString userCode;
    /// USERID as read (text), and as a number (0 when none).
    QString userIdText;
    int userId = 0;
    /// The group whose rights the user has: GRUBU, or the user code when that is empty.
    QString rightsCode;
    QString userName;
    /// SIFRESI as the table holds it, for rechecking the user on another database. Never shown,
    /// traced or logged.
    QString storedPassword;
    /// 0 to 7; 0 until the main window opens the login, which runs at level 7.
    int rightLevel = 0;
    /// Two letters, "tr" until a login chooses another.
    QString language = QStringLiteral("tr");
    bool notTurkish = false;
    QString branchId;
    QString branchCode;
    QString branchName;
    /// SQL condition of the user's branch; the form opener recomputes it from the branch id.
    QString branchFilter = QStringLiteral("1=1");
    /// Comma list of the branch codes the user may work on (SKODU).
    QString allowedBranchCodes;
    QString costCentres;
    QString specialCodes;
    QString duty;
    int approvalNumber = 0;
    bool loggedIn = false;
    /// Proposed at the next login of the same run.
    QString lastUserCode;
    /// The company chosen at login (empty when none was chosen).
    QString companyName;
    /// The main connection's default database after login.
    QString databaseName;
    /// Users/<user code>/ under the data folder; Users/ before the first login.
    QString userFolder;
    bool persianCalendar = false;

    /// Back to the state before the first login.
    void reset() { *this = LoginState(); }
};

LoginState &loginState();

} // namespace vp
