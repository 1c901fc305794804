// The logic of the database choice: listing a server's databases or the local files, choosing
// one, creating a new company database, and rechecking the user on the new database.
#pragma once

#include "core/tcorvanadb.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TFSDM;

namespace vp {

/// The two pages of the choice: the local database files and the database server.
enum class DatabasePage { LocalFile, Server };

/// The server fields of the choice.
struct ServerLogin
{
    QString server;
    QString user;
    QString password;
};

/// What the choice shows when it opens, from the connection file.
struct DatabaseChoiceStart
{
    DatabasePage page = DatabasePage::Server;
    ServerLogin login;
    /// The row to move to in the server's list ("Database Name", "SERVER" when unset).
    QString currentDatabase;
    /// The folder whose database files the local page lists.
    QString localFolder;
};

/// The field a refusal puts the focus on.
enum class DatabaseChoiceField { None, Server, User, NewName };

struct DatabaseChoiceResult
{
    enum Outcome {
        /// Input was refused (the message has been shown); nothing changed.
        Refused,
        /// The confirmation was not answered Yes; nothing changed.
        Cancelled,
        /// The connection file was written, the main connection reopened on the choice.
        Done,
        /// The connection file was written but the main connection could not open (shown).
        OpenFailed,
    };
    Outcome outcome = Refused;
    QString message;
    DatabaseChoiceField focus = DatabaseChoiceField::None;
    /// The new-name field is to be emptied.
    bool clearNewName = false;
    /// The user did not pass the recheck on the new database: the login is to be opened.
    bool loginNeeded = false;
};

/// How the logged-in user is checked again on a newly chosen database.
struct UserRecheck
{
    /// The password the user typed for the recheck.
    QString typedPassword;
    /// Whether a row's stored password (SIFRESI, with SIFRESIFRELI) accepts the typed one.
    std::function<bool(const QString &stored, bool scrambled, const QString &typed)> verify;
    /// When set, asks the password at the recheck itself (after the choice was confirmed and
    /// the database opened); false when the user gave it up.
    std::function<bool(QString &typed)> askPassword;
};

class DatabaseChoice
{
public:
    /// `turkishSystem` chooses the language of the messages, as the system's language does.
    explicit DatabaseChoice(TFSDM &module, bool turkishSystem = defaultTurkish());
    ~DatabaseChoice();
    DatabaseChoice(const DatabaseChoice &) = delete;
    DatabaseChoice &operator=(const DatabaseChoice &) = delete;
    static bool defaultTurkish();

    /// The page, the server fields and the row to move to, as the connection file has them.
    DatabaseChoiceStart start();
    /// The database files of the local page: *.sqlite in the DB folder of the data folder.
    QStringList localFiles() const;

    /// "Show DBs": the databases of the server, system databases left out. Empty server or user
    /// names and server errors are shown (the refusal says why) and give no list.
    std::optional<QStringList> listDatabases(
        const ServerLogin &login, DatabaseChoiceResult *refusal = nullptr);
    bool listOpen() const { return m_listOpen; }
    QStringList listedDatabases() const { return m_list; }

    /// "Select": after the user's Yes, writes the choice into the connection file, reopens the
    /// main connection and rechecks the user. On the server page the name must be one of the
    /// listed databases, on the local page one of localFiles().
    DatabaseChoiceResult select(DatabasePage page, const ServerLogin &login, const QString &name,
        const UserRecheck &recheck);

    /// "Create": a new company database of that name on the server, then the same reopening
    /// and recheck (the login is needed only when a user is logged in).
    DatabaseChoiceResult create(
        const ServerLogin &login, const QString &newName, const UserRecheck &recheck);

    /// The logged-in user on the main connection's database: true when a row of the user code
    /// has a stored password that accepts the typed one (an empty stored password never does);
    /// then the rights code, name and right level of the login state are taken from it.
    bool recheckUser(const UserRecheck &recheck);

private:
    QString text(const char *turkish, const char *english) const;
    DatabaseChoiceResult refuse(const QString &message, DatabaseChoiceField focus);
    void writeServerLogin(const ServerLogin &login);
    bool reopenMainConnection(DatabaseChoiceResult &result);

    TFSDM &m_module;
    bool m_turkish = true;
    TCorvanaDB m_connection;
    QStringList m_list;
    bool m_listOpen = false;
    ServerLogin m_listedFor;
};

} // namespace vp
