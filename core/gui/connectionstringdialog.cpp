/*
 * Splits a connection string into five edit fields and joins them again on request. The parsed
 * string is kept as a member and serves as the base of each result, so entries without a field
 * survive the editing. The free function at the end runs the dialog modally and replaces the
 * caller's text only after OK.
 */
#include "core/gui/connectionstringdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // The constructor reads and connectionString writes through these same names; a name changed
    // in one place only would separate a field from its entry.
    constexpr QStringView ProviderKey = u"Provider";
    constexpr QStringView ServerKey = u"Data Source";
    constexpr QStringView DatabaseKey = u"Initial Catalog";
    constexpr QStringView UserKey = u"User ID";
    constexpr QStringView PasswordKey = u"Password";

} // namespace

ConnectionStringDialog::ConnectionStringDialog(const QString &connectionString, QWidget *parent)
    : QDialog(parent)
    , m_items(connectionString)
    , m_provider(new QComboBox(this))
    , m_server(new QLineEdit(this))
    , m_database(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setWindowTitle(u"Veri Baglantisi"_s);
    setObjectName(u"ConnectionStringDialog"_s);
    m_provider->setEditable(true);
    m_provider->addItems({ u"SQLOLEDB.1"_s, u"SQLOLEDB"_s, u"Microsoft.Jet.OLEDB.4.0"_s });
    // This must follow addItems, because filling an empty combo box selects its first entry. Being
    // editable, the box can also show a provider that is not in the list.
    m_provider->setEditText(m_items.value(ProviderKey.toString()));
    m_server->setText(m_items.value(ServerKey.toString()));
    m_database->setText(m_items.value(DatabaseKey.toString()));
    m_user->setText(m_items.value(UserKey.toString()));
    m_password->setText(m_items.value(PasswordKey.toString()));
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(u"Sağlayıcı"_s, m_provider);
    form->addRow(u"Sunucu / Dosya"_s, m_server);
    form->addRow(u"Veri Tabanı"_s, m_database);
    form->addRow(u"Kullanıcı Adı"_s, m_user);
    form->addRow(u"Şifre"_s, m_password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString ConnectionStringDialog::connectionString() const
{
    // The fields are written into a copy, so the call can be repeated and leaves the parsed
    // original untouched.
    sql::AdoConnectionString items = m_items;
    items.setValue(ProviderKey.toString(), m_provider->currentText().trimmed());
    // User name and password are taken exactly as typed, since blanks may belong to them; the
    // other fields are trimmed.
    items.setValue(UserKey.toString(), m_user->text());
    items.setValue(PasswordKey.toString(), m_password->text());
    items.setValue(DatabaseKey.toString(), m_database->text().trimmed());
    items.setValue(ServerKey.toString(), m_server->text().trimmed());
    items.moveToFront(ProviderKey.toString());
    return items.toString();
}

} // namespace vp

bool EditConnectionString(QString &text, QWidget *parent)
{
    vp::ConnectionStringDialog dialog(text, parent);
    // Cancel and closing the window both end here, before the text is touched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.connectionString();
    return true;
}
