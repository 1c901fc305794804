/*
 * Splits an ADO connection string into an ordered list of key and value pairs, lets callers edit
 * that list and writes it back as text, then derives driver settings from it. Lookups and edits go
 * through indexOf, which ignores the letter case of keys. driverSettingsFromAdo chooses the route
 * by provider: a Jet provider becomes a local SQLite file at once, while a server provider is
 * merged into the configured server and handed to serverDriverSettings, which splits the server
 * name as the chosen engine expects. Another provider ends in a SqlError.
 */
#include "platform/sql/adoconnectionstring.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vp::sql {

// One read position i moves left to right over key, '=' and value. A=1;B="x;y" gives A the value 1
// and B the value x;y. Trailing text without '=' ends the scan and is dropped.
AdoConnectionString::AdoConnectionString(const QString &text)
{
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
                    // Inside a quoted value two quotes in a row stand for one, so "a""b" is read
                    // as a"b; a single quote ends the value.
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
            // What stands between the closing quote and the next ';' is skipped, so that it does
            // not become part of the next key.
            while (i < n && text.at(i) != u';')
                ++i;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        if (!key.isEmpty())
            m_items.append({ key, value });
    }
}

// The first match wins: when a key stands twice, lookups and setValue touch only the first one.
qsizetype AdoConnectionString::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString AdoConnectionString::value(const QString &key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? QString() : m_items.at(at).second;
}

bool AdoConnectionString::contains(const QString &key) const { return indexOf(key) >= 0; }

void AdoConnectionString::setValue(const QString &key, const QString &value)
{
    const qsizetype at = indexOf(key);
    if (value.isEmpty()) {
        if (at >= 0)
            m_items.removeAt(at);
    } else if (at >= 0) {
        // The entry keeps its place and the spelling of its key, so toString changes only the
        // value.
        m_items[at].second = value;
    } else {
        m_items.append({ key, value });
    }
}

void AdoConnectionString::moveToFront(const QString &key)
{
    const qsizetype at = indexOf(key);
    if (at > 0)
        m_items.move(at, 0);
}

QString AdoConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[key, value] : m_items) {
        // A value is written bare only if the parser would read back the same text: no ';' to end
        // it early, no quote in front, and no outer spaces, which the parser trims.
        const bool plain = !value.contains(u';') && !value.startsWith(u'"')
            && !value.startsWith(u'\'') && value.trimmed() == value;
        if (plain) {
            parts << key + u'=' + value;
            continue;
        }
        // Single quotes are chosen when the value holds double quotes only, so a"b;c becomes
        // 'a"b;c'. A value with both kinds goes between double quotes, with its own double quotes
        // doubled.
        const QChar quote = value.contains(u'"') && !value.contains(u'\'') ? u'\'' : u'"';
        QString inner = value;
        inner.replace(quote, QString(quote) + quote);
        parts << key + u'=' + quote + inner + quote;
    }
    return parts.join(u';');
}

bool AdoConnectionString::isServerProvider() const
{
    const QString provider = value(u"Provider"_s);
    return provider.compare(u"SQLOLEDB"_s, Qt::CaseInsensitive) == 0
        || provider.compare(u"SQLOLEDB.1"_s, Qt::CaseInsensitive) == 0;
}

bool AdoConnectionString::isFileProvider() const
{
    return value(u"Provider"_s).startsWith(u"Microsoft.Jet.OLEDB"_s, Qt::CaseInsensitive);
}

namespace {

    QString resolveFolder(const QString &dataFolder, const QString &path)
    {
        QString p = path;
        p.replace(u'\\', u'/');
        if (p.isEmpty())
            p = DefaultSqliteFolder.toString();
        if (QDir::isAbsolutePath(p))
            return QDir::cleanPath(p);
        return QDir::cleanPath(QDir(dataFolder).filePath(p));
    }

} // namespace

DriverSettings serverDriverSettings(const ServerConfig &server, const QString &database,
    const QString &user, const QString &password)
{
    DriverSettings s;
    s.engine = server.engine;
    s.database = database;
    s.names = server.names;
    switch (server.engine) {
    case Engine::SQLite:
        s.path = resolveFolder(server.dataFolder, server.serverName);
        break;
    case Engine::PostgreSQL: {
        QString rest = server.serverName.trimmed();
        s.serverDatabase = DefaultPostgresDatabase.toString();
        // The database is cut off before the port: db1:5433/books gives database books, then port
        // 5433 and host db1.
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0) {
            if (!rest.mid(slash + 1).isEmpty())
                s.serverDatabase = rest.mid(slash + 1);
            rest = rest.left(slash);
        }
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon >= 0) {
            s.port = rest.mid(colon + 1).toInt();
            rest = rest.left(colon);
        }
        s.host = rest.isEmpty() ? u"127.0.0.1"_s : rest;
        // toInt gives 0 for text that is not a number, so such a port also falls back to 5432.
        if (s.port == 0)
            s.port = 5432;
        s.user = user;
        s.password = password;
        break;
    }
    case Engine::SqlServer: {
        QString rest = server.serverName.trimmed();
        const qsizetype comma = rest.indexOf(u',');
        if (comma >= 0) {
            s.port = rest.mid(comma + 1).toInt();
            rest = rest.left(comma);
        }
        s.host = rest;
        s.user = user;
        s.password = password;
        break;
    }
    }
    return s;
}

DriverSettings driverSettingsFromAdo(const QString &connectionString, const ServerConfig &server)
{
    const AdoConnectionString ado(connectionString);
    if (ado.isFileProvider()) {
        DriverSettings s;
        s.engine = Engine::SQLite;
        // Tells SqlConnection::open to take path as the file itself and not as a folder to look
        // in.
        s.localFile = true;
        s.names = server.names;
        QString file = ado.value(u"Data Source"_s);
        file.replace(u'\\', u'/');
        s.path = QDir::isAbsolutePath(file)
            ? QDir::cleanPath(file)
            : QDir::cleanPath(QDir(server.dataFolder).filePath(file));
        return s;
    }
    if (!ado.isServerProvider())
        throw SqlError(u"Bağlantı tanımı tanınmadı: Provider=%1"_s.arg(ado.value(u"Provider"_s)));
    // Works on a copy, so that the string's Data Source replaces the server name for this
    // connection only; an empty one keeps the configured name.
    ServerConfig target = server;
    const QString dataSource = ado.value(u"Data Source"_s);
    if (!dataSource.isEmpty())
        target.serverName = dataSource;
    return serverDriverSettings(
        target, ado.value(u"Initial Catalog"_s), ado.value(u"User ID"_s), ado.value(u"Password"_s));
}

} // namespace vp::sql
