/*
 * Runs the dialog in which a database is picked from a server or from the local files, or a new
 * one is created. FormShow fills the widgets from what m_choice.start() reports; from then on the
 * widgets hold the input, and typedLogin reads them anew for each request. Listing, selecting and
 * creating are decided by m_choice, whose answers come back as a field to focus and an outcome.
 * Selecting and creating both end in finish, which closes the dialog on Done and otherwise leaves
 * it open for another try.
 */
#include "shell/tfdysec.h"

#include "core/login.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "core/userpassword.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFDYSec::TFDYSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
    , m_choice(*module)
{
    // The captions are fixed here from the default language, because this window can open before
    // anybody has logged in and chosen one.
    const bool turkish = vp::DatabaseChoice::defaultTurkish();
    const auto tr = [turkish](const QString &t, const QString &e) { return turkish ? t : e; };
    setObjectName(u"FDYSec"_s);
    setWindowTitle(u"Database Operations"_s);

    auto *outer = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    outer->addWidget(m_pages);

    m_localPage = new QWidget(m_pages);
    auto *localLayout = new QVBoxLayout(m_localPage);
    m_files = new QListWidget(m_localPage);
    m_files->setObjectName(u"flbDosyalar"_s);
    localLayout->addWidget(m_files);
    m_pages->addTab(m_localPage, u"MS Access"_s);

    m_serverPage = new QWidget(m_pages);
    auto *serverLayout = new QVBoxLayout(m_serverPage);
    auto *params = new QGroupBox(u"MS SQL Server Params"_s, m_serverPage);
    auto *paramRows = new QFormLayout(params);
    m_server = new QLineEdit(params);
    m_server->setObjectName(u"edServer"_s);
    m_user = new QLineEdit(params);
    m_user->setObjectName(u"edUser"_s);
    m_password = new QLineEdit(params);
    m_password->setObjectName(u"edPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    paramRows->addRow(
        new QLabel(tr(u"SQL Server Adı"_s, u"Server Name or Address"_s), params), m_server);
    paramRows->addRow(new QLabel(tr(u"SQL Kullanıcı Adı"_s, u"SQL User Name"_s), params), m_user);
    paramRows->addRow(
        new QLabel(tr(u"SQL Kullanıcı Şifresi"_s, u"SQL Password"_s), params), m_password);
    m_show = new QPushButton(tr(u"Göster"_s, u"Show &DBs "_s), params);
    m_show->setObjectName(u"btnShowDBs"_s);
    paramRows->addRow(QString(), m_show);
    serverLayout->addWidget(params);

    auto *creation = new QGroupBox(
        tr(u"Yeni bir veritabanı yarat"_s, u"Create A New Database"_s), m_serverPage);
    auto *creationRows = new QHBoxLayout(creation);
    creationRows->addWidget(new QLabel(tr(u"Adı"_s, u"Name"_s), creation));
    m_newName = new QLineEdit(creation);
    m_newName->setObjectName(u"edNewName"_s);
    // Letters and digits only: the name becomes a database, a schema or a file name.
    m_newName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z0-9]*"_s), m_newName));
    creationRows->addWidget(m_newName);
    m_create = new QPushButton(u"Create"_s, creation);
    m_create->setObjectName(u"btnCreate"_s);
    creationRows->addWidget(m_create);
    m_progress = new QProgressBar(creation);
    // createDatabase drives these steps by hand: 1 when the work starts, then 3 on success or back
    // to 0 on a refusal.
    m_progress->setRange(0, 3);
    m_progress->setValue(0);
    creationRows->addWidget(m_progress);
    serverLayout->addWidget(creation);

    m_databases = new QListWidget(m_serverPage);
    m_databases->setObjectName(u"grdDatabases"_s);
    serverLayout->addWidget(new QLabel(u"NAME"_s, m_serverPage));
    serverLayout->addWidget(m_databases);
    m_pages->addTab(m_serverPage, u"MS SQL Server"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_select = new QPushButton(tr(u"&Seç"_s, u"&Select"_s), this);
    m_select->setObjectName(u"btnSelect"_s);
    m_cancel = new QPushButton(tr(u"&Vazgeç"_s, u"&Cancel"_s), this);
    m_cancel->setObjectName(u"btnCancel"_s);
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);

    // The buttons, Return in the server field and a double click on a database share three
    // methods. Each slot starts its method inside runAbortable, since an abort must not travel out
    // of a slot into Qt's event loop.
    connect(m_show, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { showDatabases(); }); });
    connect(m_server, &QLineEdit::returnPressed, this,
        [this] { vp::runAbortable([this] { showDatabases(); }); });
    connect(m_create, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { createDatabase(); }); });
    connect(m_select, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { selectDatabase(); }); });
    connect(m_databases, &QListWidget::itemDoubleClicked, this,
        [this] { vp::runAbortable([this] { selectDatabase(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &TFDYSec::reject);
    resize(520, 480);
}

TFDYSec::~TFDYSec() = default;

void TFDYSec::FormShow()
{
    TFormML::FormShow();
    const vp::DatabaseChoiceStart start = m_choice.start();
    // Cleared first, so that a repeated showing does not list the files twice.
    m_files->clear();
    m_files->addItems(m_choice.localFiles());
    m_server->setText(start.login.server);
    m_user->setText(start.login.user);
    m_password->setText(start.login.password);
    m_pages->setCurrentWidget(start.page == vp::DatabasePage::Server ? m_serverPage : m_localPage);
    // The server is asked without a click when the stored choice is on the server page and names a
    // server; with a blank name there is nothing to ask.
    if (start.page == vp::DatabasePage::Server && !m_server->text().trimmed().isEmpty()) {
        showDatabases();
        // MatchFixedString compares whole names without regard to case: a stored "park1" finds
        // "PARK1" but not "PARK10". After a refused listing the list is empty, so nothing gets
        // selected.
        const QList<QListWidgetItem *> found
            = m_databases->findItems(start.currentDatabase, Qt::MatchFixedString);
        if (!found.isEmpty())
            m_databases->setCurrentItem(found.first());
    }
    // With a server name present, the focus stays where showDatabases may have put it after a
    // refusal.
    if (m_server->text().trimmed().isEmpty())
        m_server->setFocus();
}

vp::ServerLogin TFDYSec::typedLogin() const
{
    // Server and user lose blanks around them; the password is passed exactly as typed, since a
    // blank can be part of it.
    return { m_server->text().trimmed(), m_user->text().trimmed(), m_password->text() };
}

void TFDYSec::focus(vp::DatabaseChoiceField field)
{
    switch (field) {
    case vp::DatabaseChoiceField::Server:
        m_server->setFocus();
        break;
    case vp::DatabaseChoiceField::User:
        m_user->setFocus();
        break;
    case vp::DatabaseChoiceField::NewName:
        m_newName->setFocus();
        break;
    // The focus stays with the widget that has it.
    case vp::DatabaseChoiceField::None:
        break;
    }
}

void TFDYSec::showDatabases()
{
    // Emptied before asking, so that a refused login does not leave the names of the previously
    // listed server open to selection.
    m_databases->clear();
    vp::DatabaseChoiceResult refusal;
    const std::optional<QStringList> names = m_choice.listDatabases(typedLogin(), &refusal);
    // No value means a refusal, and the field to correct is focused. A server without databases
    // gives an empty list instead and passes this test.
    if (!names) {
        focus(refusal.focus);
        return;
    }
    m_databases->addItems(*names);
}

// Bundles the two callbacks that select and create need for rechecking the user on the new
// database. askPassword captures this window, so the returned object must not be used after the
// window is gone.
vp::UserRecheck TFDYSec::recheck()
{
    vp::UserRecheck r;
    r.verify = [](const QString &stored, bool scrambled, const QString &typed) {
        return vp::verifyUserPassword(stored, scrambled, typed);
    };
    // The new database keeps its own password hash: a logged-in user types the password again,
    // once the choice is confirmed and the database open.
    r.askPassword = [this](QString &typed) {
        return module()->ui().askUserPassword(module()->TranslateText(u"Şifre Giriş"_s), typed);
    };
    return r;
}

// The common end of selecting and creating. Clearing the name and moving the focus happen for
// every outcome, since a refusal is what usually asks for them; the rest needs Done. The dialog is
// accepted before openLogin runs, so the login does not open over a choice window that is still
// showing.
void TFDYSec::finish(const vp::DatabaseChoiceResult &result)
{
    if (result.clearNewName)
        m_newName->clear();
    focus(result.focus);
    if (result.outcome != vp::DatabaseChoiceResult::Done)
        return;
    accept();
    // Nobody to recheck before the first login: the main window's login follows anyway.
    if (result.loginNeeded && !vp::loginState().userCode.isEmpty() && openLogin)
        openLogin();
}

void TFDYSec::selectDatabase()
{
    // The page in front decides which list counts; a selection left on the other page is ignored.
    // Without a current item the name stays empty and is still handed to select, whose result then
    // goes through finish like any other.
    const bool server = m_pages->currentWidget() == m_serverPage;
    QString name;
    if (server) {
        if (QListWidgetItem *item = m_databases->currentItem())
            name = item->text();
    } else if (QListWidgetItem *item = m_files->currentItem()) {
        name = item->text();
    }
    finish(m_choice.select(server ? vp::DatabasePage::Server : vp::DatabasePage::LocalFile,
        typedLogin(), name, recheck()));
}

// The validator of the name field also accepts an empty text, so create can receive an empty name
// and has to answer for it. The login is read from the server page's fields even though the name
// is new.
void TFDYSec::createDatabase()
{
    m_progress->setValue(1);
    const vp::DatabaseChoiceResult result
        = m_choice.create(typedLogin(), m_newName->text().trimmed(), recheck());
    m_progress->setValue(result.outcome == vp::DatabaseChoiceResult::Done ? 3 : 0);
    finish(result);
}

} // namespace vp::gui
