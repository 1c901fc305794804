#include "core/gui/connectionstringdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    constexpr QStringView ProviderKey = u"Provider";
    constexpr QStringView ServerKey = u"Data Source";
    constexpr QStringView DatabaseKey = u"Initial Catalog";
    constexpr QStringView UserKey = u"User ID";
    constexpr QStringView PasswordKey = u"Password";

    qsizetype indexOfKey(const QList<QPair<QString, QString>> &items, QStringView key)
    {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QString valueOf(const QList<QPair<QString, QString>> &items, QStringView key)
    {
        const qsizetype at = indexOfKey(items, key);
        return at < 0 ? QString() : items.at(at).second;
    }

    QString quoted(const QString &value)
    {
        const bool plain = !value.contains(u';') && !value.startsWith(u'"')
            && !value.startsWith(u'\'') && value.trimmed() == value;
        if (plain)
            return value;
        const QChar quote = value.contains(u'"') && !value.contains(u'\'') ? u'\'' : u'"';
        QString inner = value;
        inner.replace(quote, QString(quote) + quote);
        return quote + inner + quote;
    }

} // namespace

QList<QPair<QString, QString>> splitConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (text.at(i) == u';' || text.at(i).isSpace()))
            ++i;
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            while (i < n && text.at(i) != u';')
                ++i;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        if (!key.isEmpty())
            items.append({ key, value });
    }
    return items;
}

QString joinConnectionString(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << key + u'=' + quoted(value);
    return parts.join(u';');
}

ConnectionStringDialog::ConnectionStringDialog(const QString &connectionString, QWidget *parent)
    : QDialog(parent)
    , m_items(splitConnectionString(connectionString))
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
    m_provider->setEditText(valueOf(m_items, ProviderKey));
    m_server->setText(valueOf(m_items, ServerKey));
    m_database->setText(valueOf(m_items, DatabaseKey));
    m_user->setText(valueOf(m_items, UserKey));
    m_password->setText(valueOf(m_items, PasswordKey));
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
    QList<QPair<QString, QString>> items = m_items;
    auto put = [&items](QStringView key, const QString &value) {
        const qsizetype at = indexOfKey(items, key);
        if (value.isEmpty()) {
            if (at >= 0)
                items.removeAt(at);
        } else if (at >= 0) {
            items[at].second = value;
        } else {
            items.append({ key.toString(), value });
        }
    };
    put(ProviderKey, m_provider->currentText().trimmed());
    put(UserKey, m_user->text());
    put(PasswordKey, m_password->text());
    put(DatabaseKey, m_database->text().trimmed());
    put(ServerKey, m_server->text().trimmed());
    // The provider leads, as every connection string of the program has it.
    const qsizetype provider = indexOfKey(items, ProviderKey);
    if (provider > 0)
        items.move(provider, 0);
    return joinConnectionString(items);
}

} // namespace vp

bool EditConnectionString(QString &text, QWidget *parent)
{
    vp::ConnectionStringDialog dialog(text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.connectionString();
    return true;
}
