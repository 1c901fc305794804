// The database choice window: a server's databases or the local files, choosing and creating.
#pragma once

#include "core/databasechoice.h"
#include "forms/gui/tformml.h"

#include <functional>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace vp::gui {

/// "Database Operations". Accepted after a database was chosen or created; the connection file
/// names it and the main connection is open on it.
class TFDYSec : public TFormML
{
    Q_OBJECT

public:
    TFDYSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFDYSec() override;

    QTabWidget *pages() const { return m_pages; }
    QWidget *localPage() const { return m_localPage; }
    QWidget *serverPage() const { return m_serverPage; }
    QListWidget *localFiles() const { return m_files; }
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *newNameEdit() const { return m_newName; }
    QListWidget *databaseList() const { return m_databases; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *cancelButton() const { return m_cancel; }

    /// The login that follows when the user is not known on the chosen database.
    std::function<void()> openLogin;

    void FormShow() override;

    void showDatabases();
    void selectDatabase();
    void createDatabase();

private:
    vp::ServerLogin typedLogin() const;
    vp::UserRecheck recheck();
    void focus(vp::DatabaseChoiceField field);
    void finish(const vp::DatabaseChoiceResult &result);

    vp::DatabaseChoice m_choice;
    QTabWidget *m_pages;
    QWidget *m_localPage;
    QWidget *m_serverPage;
    QListWidget *m_files;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_newName;
    QProgressBar *m_progress;
    QListWidget *m_databases;
    QPushButton *m_show;
    QPushButton *m_create;
    QPushButton *m_select;
    QPushButton *m_cancel;
};

} // namespace vp::gui
