// The editor of an ADO connection string: provider, server, database, user and password.
#pragma once

#include "platform/sql/adoconnectionstring.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace vp {

/// Edits the fields of a connection string; keys it has no field for are kept as they were.
class ConnectionStringDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectionStringDialog(const QString &connectionString, QWidget *parent = nullptr);

    /// The connection string of the fields as they stand now.
    QString connectionString() const;

    QComboBox *providerEdit() const { return m_provider; }
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *databaseEdit() const { return m_database; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

private:
    sql::AdoConnectionString m_items;
    QComboBox *m_provider;
    QLineEdit *m_server;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
};

} // namespace vp

/// Shows the connection-string editor modally; on OK the text becomes the edited connection
/// string and the result is true, otherwise the text stays as it was.
bool EditConnectionString(QString &text, QWidget *parent = nullptr);
