// The low-level database connection: one Qt SQL connection, its dialect and its event hooks.
#pragma once

#include "platform/sql/sqldialect.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

struct sqlite3;

namespace vp::sql {

/// What a connection needs to reach its database on one engine.
struct DriverSettings
{
    Engine engine = Engine::SqlServer;
    /// SQLite in the local-file mode: one file, nothing attached but what the text names.
    bool localFile = false;
    /// SQLite: the folder of the database files (server mode) or the database file (local-file
    /// mode).
    QString path;
    /// PostgreSQL and SQL Server: host, port (0: the engine's default), user and password.
    QString host;
    int port = 0;
    QString user;
    QString password;
    /// PostgreSQL: the database that holds the schemas (default "virodora").
    QString serverDatabase;
    /// The database the connection opens: the catalog (SQL Server), the schema (PostgreSQL) or
    /// the file's base name (SQLite server mode). Empty: the server itself (SQL Server master,
    /// PostgreSQL's database without a company schema, the SQLite folder without a file).
    QString database;
    /// T-SQL database names and what they are on this engine (NEMRASETUP -> schema or file).
    DatabaseNames names;
    int connectTimeoutSeconds = 45;
    int commandTimeoutSeconds = 30;
};

/// A column of a table as the engine's catalog describes it.
struct ColumnInfo
{
    QString name;
    /// The engine's type name ("nvarchar", "character varying", "TEXT", ...).
    QString typeName;
    /// Characters of a text column; -1 when the engine sets no limit (SQLite's TEXT, memos).
    int length = -1;
    bool autoIncrement = false;
};

/// A foreign key of another table that points at a table: the referring table and its columns,
/// in key order, with the columns they refer to.
struct ForeignKeyRef
{
    QString table;
    QStringList columns;
    QStringList referencedColumns;
};

/// The text to show for an error: an SqlError's message (a dialect's too), else what() read as
/// UTF-8.
QString errorMessage(const std::exception &error);

class SqlConnection
{
public:
    /// The name must be unique in the process (it names the Qt SQL connection).
    explicit SqlConnection(const QString &name);
    virtual ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    QString name() const { return m_name; }
    const DriverSettings &settings() const { return m_settings; }
    /// Takes new settings; an open connection is closed first.
    void setSettings(const DriverSettings &settings);
    /// Forgets the settings: the connection cannot open until it gets new ones.
    void clearSettings();
    bool isConfigured() const { return m_configured; }
    const SqlDialect &dialect() const { return m_dialect; }

    /// Opens the database of the settings. A database (file or schema) that does not exist is
    /// never created by opening it: the open fails. Throws SqlError.
    void open();
    void close();
    bool isOpen() const;
    /// Opens when closed (the first use of a connection opens it).
    void ensureOpen();
    /// How many times the connection has been opened: what is kept of one open database (its
    /// program date, say) is known to be of this one while the number stays.
    int openCount() const { return m_openCount; }
    /// How many times this program has changed the columns of a table (added or widened one)
    /// through any connection: a copy of a catalog older than that is read again.
    static quint64 catalogChanges();

    /// Runs one statement (or a T-SQL batch) of T-SQL text and returns its result set.
    QSqlQuery query(const QString &tsql);
    /// Runs one statement (or a batch) that returns no rows; the count of rows it changed.
    int execute(const QString &tsql);
    /// Runs a query; the first column of its first row, invalid when there is none.
    QVariant scalar(const QString &tsql);

    // One T-SQL statement whose `?` marks take `values` in order, with the events (which see
    // the text with its marks; statementText() writes the values in). Its translation and its
    // prepared statement are kept by the connection, so a statement that is run again is
    // neither translated nor planned again. query() gives the kept statement itself: its rows
    // are read before the same text runs again on this connection (or the connection closes),
    // and reading them to the end (or finish()) lets the engine go of the statement.
    QSqlQuery &query(const QString &tsql, const QVariantList &values);
    int execute(const QString &tsql, const QVariantList &values);
    QVariant scalar(const QString &tsql, const QVariantList &values);
    /// Runs a T-SQL INSERT with bound values (kept like the statements above) and the events,
    /// and returns the key the server gave the auto-increment column `keyColumn` of `table`: on
    /// SQLite and PostgreSQL in the same round trip (RETURNING).
    QVariant insertReturningKey(const QString &tsql, const QVariantList &values,
        const QString &table, const QString &keyColumn);
    /// The values bound to the statement that is running now (for the event handlers); empty
    /// for a statement of plain text.
    const QVariantList &boundValues() const;
    /// The statement as the trace and the transaction log keep it: `tsql` with the values being
    /// bound written in as literals; `tsql` itself when no values are bound.
    QString statementText(const QString &tsql) const;

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    /// Takes the lock named `resource` until the current transaction ends: another connection
    /// that asks for the same name in the same database waits until then, so what the name
    /// guards is read and written by one workstation at a time. SQLite takes nothing more: its
    /// transactions hold the database's write lock from their start. Throws SqlError outside a
    /// transaction.
    void lockUntilTransactionEnds(const QString &resource);

    /// What the connection has asked of its engine since it was made: calls (statements run,
    /// statements prepared and released, transaction commands; each a round trip to a server)
    /// and commits. What a desk's operation costs is the difference over it.
    struct Calls
    {
        quint64 calls = 0;
        quint64 commits = 0;
    };
    Calls calls() const { return m_calls; }

    int commandTimeout() const { return m_settings.commandTimeoutSeconds; }
    void setCommandTimeout(int seconds) { m_settings.commandTimeoutSeconds = seconds; }

    // Named operations for what SQL text cannot say alike on every engine. An empty database
    // means the connection's own.
    bool tableExists(const QString &table, const QString &database = {});
    bool columnExists(const QString &table, const QString &column, const QString &database = {});
    bool indexExists(const QString &table, const QString &index, const QString &database = {});
    bool viewExists(const QString &view, const QString &database = {});
    QStringList tableColumns(const QString &table, const QString &database = {});
    /// The user tables of the connection's database (no system tables), sorted.
    QStringList tableNames();
    /// The databases of the server: catalogs, company schemas, or the files of the SQLite folder.
    QStringList databases();
    bool databaseExists(const QString &database);
    void createDatabase(const QString &database);
    void dropDatabase(const QString &database);
    /// ALTER TABLE ... ADD with a T-SQL column type.
    void addColumn(const QString &table, const QString &column, const QString &tsqlType);
    /// The next key of a table from the counter table SAYACLAR, as the counter procedure
    /// SPREADID2 gives it: the first use of a table continues above its largest `field` value.
    qint64 allocateKey(const QString &table, const QString &field);
    /// The columns of a table with type, width and whether the server fills them.
    QList<ColumnInfo> columnInfo(const QString &table);
    /// Makes a text column hold `length` characters: ALTER COLUMN with its own type name on SQL
    /// Server and PostgreSQL. SQLite's text columns have no width, so there is nothing to do.
    void widenTextColumn(const QString &table, const QString &column, int length);
    /// The key the server gave the auto-increment column of the row this connection inserted last.
    QVariant lastInsertedKey(const QString &table, const QString &column);
    /// The T-SQL that creates the counter procedure SPREADID2 on SQL Server.
    static QString keyProcedureSql();
    /// The body (after the name) of the Turkish key folding ENGCAPITAL as SQL Server gets it;
    /// SQLite and PostgreSQL carry their own (sqlitefunctions.h, postgresfunctions.h).
    static QString engCapitalFunctionBody();
    /// Calls a stored procedure of the program; on engines without T-SQL procedures they run here.
    QVariant callProcedure(const QString &name, const QVariantList &arguments);
    /// The foreign keys of the connection's own database that refer to `table` (name compared
    /// without regard to case), ordered by referring table.
    QList<ForeignKeyRef> referringTables(const QString &table);
    /// Whether a statement failed because rows of another table still refer to the row: the
    /// engine's foreign-key code (SQLite 787, PostgreSQL 23503, SQL Server 547).
    static bool isReferenceViolation(const SqlError &error);

    /// The Qt SQL connection itself (for models and the driver handle).
    QSqlDatabase database() const;

    // Events of the connection, each with one handler.
    std::function<void(SqlConnection &)> onBeforeConnect;
    std::function<void(SqlConnection &)> onAfterConnect;
    std::function<void(SqlConnection &, const QString &tsql)> onWillExecute;
    std::function<void(SqlConnection &, const QString &tsql, const SqlError *error)>
        onExecuteComplete;
    std::function<void(SqlConnection &)> onBeginTransComplete;
    std::function<void(SqlConnection &, const SqlError *error)> onCommitTransComplete;
    std::function<void(SqlConnection &, const SqlError *error)> onRollbackTransComplete;

    /// Runs engine SQL as it stands (no translation, no events), with values bound in order.
    QSqlQuery native(const QString &sql, const QVariantList &values = {});

    /// Runs T-SQL without firing the events (steps of a batch, the logs' own statements).
    QSqlQuery runQuiet(const QString &tsql, bool forRows);

private:
    friend class ConnectionBatchExecutor;
    /// A bound statement's translation and, once run, its kept prepared statement.
    struct Kept
    {
        Translation translation;
        QSqlQuery *query = nullptr;
    };
    QSqlQuery runTranslated(const QString &tsql, bool forRows);
    QSqlQuery runWithEvents(const QString &tsql, bool forRows);
    QSqlQuery &runBound(
        const QString &tsql, const QVariantList &values, const QString &returning = {});
    QSqlQuery exec(const QString &sql, const QVariantList &values, const QString &shown);
    /// Runs a statement kept prepared on this connection with new values.
    QSqlQuery &execKept(const QString &sql, const QVariantList &values, const QString &shown);
    /// Binds, runs and fails with the driver's error; `prepared`: the query holds the statement.
    void run(QSqlQuery &q, const QString &sql, const QVariantList &values, bool prepared,
        const QString &shown);
    Kept &kept(const QString &tsql, const QString &returning);
    QVariant boundValue(const QVariant &value) const;
    QString literalOf(const QVariant &value) const;
    void forgetStatements();
    void useWriteAheadLog(const QString &schema);
    void checkOneFileWritten();
    QString databaseTarget(const QString &database) const;
    void ensureAttached(const QString &database);
    QString sqliteSchema(const QString &database);
    void beginSqliteWrite();
    QString pgSchema(const QString &database) const;
    void applyTimeout();
    void afterOpen();
    [[noreturn]] void fail(const QSqlError &error, const QString &statement);

    QString m_name;
    DriverSettings m_settings;
    SqlDialect m_dialect;
    bool m_inTransaction = false;
    /// Depth of the before-connect handler's run on this connection.
    int m_opening = 0;
    bool m_configured = false;
    int m_openCount = 0;
    int m_appliedTimeout = -1;
    QStringList m_attached;
    bool m_keyProcedureChecked = false;
    /// Prepared statements and translations kept for the statements run with bound values.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QHash<QString, Kept> m_translations;
    const QVariantList *m_bound = nullptr;
    /// SQLite: a statement waiting for another connection's lock, and for how long it may.
    struct BusyWait
    {
        QElapsedTimer since;
        int timeoutMs = 5000;
    };
    BusyWait m_busy;
    Calls m_calls;
    /// SQLite: the engine's handle of the open connection.
    ::sqlite3 *m_sqlite = nullptr;
    /// Whether a row of the main file changed in the SQLite transaction under way (BEGIN writes
    /// the main file's version to take its lock, which is no change of the file's data).
    bool m_mainRowWritten = false;
    /// The Qt connection of this one, once it is made.
    QSqlDatabase m_db;
    static int busyHandler(void *wait, int count);
};

/// A transaction on the connection for one scope, unless the caller already holds one (then the
/// scope works inside it): rolled back when the scope is left without commit(). A rollback that
/// fails is ignored: the connection lost the transaction with the error that left the scope.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(SqlConnection &c)
        : m_c(c)
    {
        m_c.ensureOpen();
        if (!m_c.inTransaction()) {
            m_c.beginTransaction();
            m_own = true;
        }
    }
    ~ScopedTransaction()
    {
        if (!m_own)
            return;
        try {
            m_c.rollback();
        } catch (const SqlError &) {
        }
    }
    void commit()
    {
        if (m_own)
            m_c.commit();
        m_own = false;
    }
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

private:
    SqlConnection &m_c;
    bool m_own = false;
};

} // namespace vp::sql
