// Who is logged in: set by the login, read everywhere.
#pragma once

#include <QString>

namespace vp {

struct LoginState
{
    QString userCode;
    int userId = 0;
    QString userName;
    QString userGroup;
    /// 0 until the main window opens the login, which runs at level 7.
    int rightLevel = 0;
    QString language = QStringLiteral("tr");
    QString branchId;
    QString branchCode;
    QString branchName;
};

LoginState &loginState();

} // namespace vp
