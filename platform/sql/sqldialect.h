// One SQL dialect per database engine: T-SQL text rewritten for the engine that runs it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace vp::sql {

enum class Engine { SqlServer, PostgreSQL, SQLite };

/// "SQL Server", "PostgreSQL" or "SQLite": the values of the "Server Type" setting.
QString engineName(Engine engine);
/// The engine named by a "Server Type" value (compared without regard to case); SQL Server
/// otherwise.
Engine engineFromName(const QString &name, bool *known = nullptr);

/// The text as SQL text may carry it: a lone UTF-16 surrogate (SQLite would join it with the
/// character after it, a closing quote included) and a NUL (which ends the statement early) each
/// become U+FFFD. Valid text is returned as it is.
QString validSqlText(const QString &text);

/// The one quoting routine of the program: the text made valid, every single quote doubled, the
/// whole enclosed in single quotes.
QString quotedSqlText(const QString &text);

/// A failed statement or connection: the driver's text and, where the driver has one, its code.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message, const QString &nativeCode = {});
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};

/// A statement the dialect cannot translate, which fails as any statement does; the message
/// names the construct.
class DialectError : public SqlError
{
public:
    DialectError(const QString &construct, const QString &statement);
    QString construct() const { return m_construct; }
    /// The T-SQL text that held the construct (it may hold secrets: mask it before showing it).
    QString statement() const { return m_statement; }

private:
    QString m_construct;
    QString m_statement;
};

/// How the database names written in T-SQL (NEMRASETUP..T, AUTOLOG.DBO.T) are reached on an
/// engine: an attached SQLite database or a PostgreSQL schema of the same database.
struct DatabaseNames
{
    /// Upper-case T-SQL name -> the engine's name for it. Names not listed map to themselves
    /// (SQLite: as written; PostgreSQL: lower case).
    QHash<QString, QString> targets;

    QString target(const QString &tsqlName, bool lowerByDefault) const;
};

/// The result of a translation: the engine's text and the T-SQL database names it reaches
/// through three-part names (upper case), so that the connection can attach them first.
struct Translation
{
    QString sql;
    QStringList databases;
};

class SqlDialect
{
public:
    explicit SqlDialect(Engine engine, DatabaseNames names = {});

    Engine engine() const { return m_engine; }
    const DatabaseNames &names() const { return m_names; }
    void setNames(const DatabaseNames &names) { m_names = names; }

    /// Rewrites one T-SQL statement for this engine; SQL Server text is returned unchanged.
    /// Throws DialectError for a construct that has no translation.
    Translation translate(const QString &tsql) const;

    /// Literals written per engine; never found again by looking at text.
    QString stringLiteral(const QString &text, bool unicode = false) const;
    QString dateLiteral(const QDate &date) const;
    QString dateTimeLiteral(const QDateTime &dateTime) const;
    QString timeLiteral(const QTime &time) const;
    QString booleanLiteral(bool value) const;

    /// A name quoted for this engine: [NAME] on SQL Server, "name" on PostgreSQL, [NAME] on SQLite.
    QString quoteName(const QString &name) const;

private:
    Engine m_engine;
    DatabaseNames m_names;
};

} // namespace vp::sql
