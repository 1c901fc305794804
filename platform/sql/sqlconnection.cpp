/*
 * Runs the program's T-SQL on SQLite, PostgreSQL or SQL Server through one named Qt connection.
 * open picks the driver and connects; afterOpen resets the session state and prepares the engine.
 * For SQLite and PostgreSQL the dialect translates each T-SQL statement, and databases it names
 * are attached on SQLite. Nearly all statements end in run, which applies the timeout and turns
 * driver errors into SqlError. Statements with bound values stay prepared in m_statements, and
 * m_translations points into it, so those pointers are cleared before the queries go. Settings
 * must be given before the first use, at the latest by onBeforeConnect.
 */
#include "platform/sql/sqlconnection.h"

#include "platform/sql/postgresfunctions.h"
#include "platform/sql/sqlitefunctions.h"
#include "platform/sql/sqlsecrets.h"
#include "platform/sql/tsqlbatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace vp::sql {

// runtime_error carries the message as UTF-8 for callers that know only what(); the QString copy
// spares the others a conversion back.
SqlError::SqlError(const QString &message, const QString &nativeCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_nativeCode(nativeCode)
{
}

QString errorMessage(const std::exception &error)
{
    if (const auto *s = dynamic_cast<const SqlError *>(&error))
        return s->message();
    return QString::fromUtf8(error.what());
}

namespace {

    // Names that go into SQL text as identifiers (tables, columns, schemas, attached databases).
    bool isPlainName(const QString &name)
    {
        // Letters of any script, digits and underscores pass, up to 128 characters and not
        // beginning with a digit: STOK_2 passes, 2STOK and A-B do not. Such a name holds no quote,
        // bracket or space that would end the identifier in a statement.
        if (name.isEmpty() || name.size() > 128)
            return false;
        for (QChar c : name) {
            if (!(c.isLetterOrNumber() || c == u'_'))
                return false;
        }
        return !name.at(0).isDigit();
    }

    // Returns the name unchanged so that the check can stand inside an expression, as in open and
    // createDatabase; the throw comes before any SQL text is built from it.
    QString requirePlainName(const QString &name)
    {
        if (!isPlainName(name))
            throw SqlError(u"Geçersiz veri tabanı nesnesi adı: \"%1\""_s.arg(name));
        return name;
    }

    // A closing bracket inside a bracketed name is written twice: A]B becomes [A]]B].
    QString sqlServerName(const QString &name)
    {
        QString n = name;
        n.replace(u"]"_s, u"]]"_s);
        return u'[' + n + u']';
    }

    // Qt hands out the driver's handle as a QVariant whose type name says what it holds. Anything
    // but sqlite3* gives null, and the callers then leave out the steps that need the raw handle.
    sqlite3 *sqliteHandle(const QSqlDatabase &db)
    {
        const QVariant v = db.driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return nullptr;
        return *static_cast<sqlite3 *const *>(v.constData());
    }

    // SQLite calls this while a statement runs, and a result other than 0 interrupts the
    // statement. The pointer leads to the deadline on the stack of run, which is why run takes the
    // handler off again.
    int sqliteProgress(void *deadline)
    {
        const auto *timer = static_cast<const QDeadlineTimer *>(deadline);
        return timer->hasExpired() ? 1 : 0;
    }

    // The folder is listed and compared without regard to case, so that KASA finds kasa.sqlite
    // also on a file system that tells the two apart. With no match the path of the wanted name is
    // returned although no such file exists: createDatabase makes that file, other callers test
    // for it.
    QString sqliteFile(const QString &folder, const QString &base)
    {
        QDir dir(folder);
        const QString wanted = base + u".sqlite"_s;
        const QStringList entries = dir.entryList({ u"*.sqlite"_s }, QDir::Files);
        for (const QString &entry : entries) {
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
        }
        return dir.filePath(wanted);
    }

    // One counter for the whole process, not one per connection. addColumn and widenTextColumn
    // raise it, so two different readings of catalogChanges mean that one of them was at work in
    // between.
    std::atomic<quint64> &catalogChangeCount()
    {
        static std::atomic<quint64> count { 0 };
        return count;
    }

    // Functions that PostgreSQL lacks are installed once per server database and run.
    QSet<QString> &installedPostgresDatabases()
    {
        static QSet<QString> installed;
        return installed;
    }

    // SPREADID2 on PostgreSQL. A missing counter row is inserted with ON CONFLICT, which waits for
    // a session inserting the same row; the increment after it is then serialised by the row lock.
    QString postgresKeyFunction()
    {
        // The function returns the number before the increment: sirano 7 gives 7 and leaves 8.
        // Without a counter the seed is the largest key plus one: for 41 the row is inserted with
        // 42, the last update leaves 43, and 42 is returned. A counter that is NULL takes the seed
        // through DO UPDATE, while one that another session has already filled is left alone by
        // its WHERE.
        return u"DO $vp$ BEGIN "
               "PERFORM pg_advisory_xact_lock(7306710002); "
               "CREATE OR REPLACE FUNCTION public.spreadid2(p_tname text, p_fieldname text DEFAULT "
               "'') "
               "RETURNS integer LANGUAGE plpgsql AS $f$ "
               "DECLARE v_id integer; v_seed bigint := 1; "
               "BEGIN "
               "UPDATE sayaclar SET sirano = sirano + 1 WHERE tablename = p_tname AND sirano IS "
               "NOT NULL "
               "RETURNING sirano - 1 INTO v_id; "
               "IF FOUND THEN RETURN v_id; END IF; "
               "IF coalesce(p_fieldname, '') <> '' AND to_regclass(quote_ident(lower(p_tname))) IS "
               "NOT NULL THEN "
               "EXECUTE format('SELECT coalesce(max(%I), 0) + 1 FROM %I', lower(p_fieldname), "
               "lower(p_tname)) INTO v_seed; "
               "END IF; "
               "INSERT INTO sayaclar (tablename, sirano) VALUES (p_tname, v_seed) "
               "ON CONFLICT (tablename) DO UPDATE SET sirano = excluded.sirano WHERE "
               "sayaclar.sirano IS NULL; "
               "UPDATE sayaclar SET sirano = sirano + 1 WHERE tablename = p_tname RETURNING sirano "
               "- 1 INTO v_id; "
               "RETURN v_id; "
               "END $f$; "
               "END $vp$"_s;
    }

    // Text between quotes or brackets, in which a question mark is no value mark.
    template <typename Visit> void forEachMark(const QString &tsql, Visit visit)
    {
        // Holds the character that ends the current quoted part, or null outside one. A doubled
        // quote closes and opens again at once, so the mark in 'it''s ?' is still passed over.
        QChar closing;
        for (qsizetype i = 0; i < tsql.size(); ++i) {
            const QChar c = tsql.at(i);
            if (!closing.isNull()) {
                if (c == closing)
                    closing = QChar();
            } else if (c == u'\'' || c == u'"') {
                closing = c;
            } else if (c == u'[') {
                closing = u']';
            } else if (c == u'?') {
                visit(i);
            }
        }
    }

} // namespace

// Lets runControlFlowBatch run the steps of a batch on this connection. The steps go through
// runTranslated and not through query, so that the handlers hear of the batch once, from
// runWithEvents, and not of each step.
class ConnectionBatchExecutor : public BatchExecutor
{
public:
    explicit ConnectionBatchExecutor(SqlConnection &c)
        : m_c(c)
    {
    }
    bool exists(const QString &tsqlQuery) override
    {
        QSqlQuery q = m_c.runTranslated(tsqlQuery, true);
        return q.next();
    }
    QVariant scalar(const QString &tsqlQuery) override
    {
        QSqlQuery q = m_c.runTranslated(tsqlQuery, true);
        return q.next() ? q.value(0) : QVariant();
    }
    void execute(const QString &tsql) override { m_c.runTranslated(tsql, false); }
    QVariant callProcedure(const QString &name, const QVariantList &arguments) override
    {
        return m_c.callProcedure(name, arguments);
    }

private:
    // Only a reference: runQuiet makes the executor on its stack, so it is gone before the
    // connection is.
    SqlConnection &m_c;
};

SqlConnection::SqlConnection(const QString &name)
    : m_name(name)
    , m_dialect(Engine::SqlServer)
{
}

// The order matters, because Qt warns and queries stop working when a connection is removed while
// something still uses it. close drops the kept queries, then the member's copy is released, and
// only then is the name removed.
SqlConnection::~SqlConnection()
{
    close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void SqlConnection::setSettings(const DriverSettings &settings)
{
    close();
    // Translations depend on the engine and on the database names, so those made under the former
    // settings cannot be used again.
    m_translations.clear();
    m_settings = settings;
    DatabaseNames names = settings.names;
    // A three-part name of the connection's own SQLite database reads its main file: attaching
    // the same file again would give the connection two locks on it, which block each other.
    if (settings.engine == Engine::SQLite && !settings.localFile && !settings.database.isEmpty())
        names.targets.insert(settings.database.toUpper(), u"main"_s);
    // Only the dialect gets the added "main" entry. m_settings keeps the names as they were given,
    // because open finds the database's file through databaseTarget, which reads them there.
    m_dialect = SqlDialect(settings.engine, names);
    m_configured = true;
}

// The old values stay in m_settings, but with m_configured off open throws unless onBeforeConnect
// sets the connection up again.
void SqlConnection::clearSettings()
{
    close();
    m_configured = false;
}

QSqlDatabase SqlConnection::database() const
{
    // The connection holds its Qt connection once made: asking Qt for it by name takes a lock.
    return m_db.isValid() ? m_db : QSqlDatabase::database(m_name, false);
}

bool SqlConnection::isOpen() const { return m_db.isValid() && m_db.isOpen(); }

void SqlConnection::ensureOpen()
{
    if (!isOpen())
        open();
}

QString SqlConnection::databaseTarget(const QString &database) const
{
    return m_settings.names.target(database, m_settings.engine == Engine::PostgreSQL);
}

// m_opening stops the handler from being called within itself: when it opens this same connection,
// the inner call finds 1 and goes straight on to connect, and the outer call returns once it sees
// the connection open.
void SqlConnection::open()
{
    if (m_opening == 0 && onBeforeConnect) {
        // The before-connect handler may configure the connection and open it itself; other
        // connections it opens on the way run their own handlers.
        ++m_opening;
        try {
            onBeforeConnect(*this);
        } catch (...) {
            // The count goes back on this path too; otherwise the handler would not be called
            // again for this object.
            --m_opening;
            throw;
        }
        --m_opening;
        if (isOpen())
            return;
    }
    // Qt uses the settings made below when a connection opens, so one that is still open is closed
    // before they change.
    close();
    if (!m_configured)
        throw SqlError(u"Bağlantı bilgisi tanımlanmamış (%1)"_s.arg(m_name));

    const DriverSettings &s = m_settings;
    QString driver;
    switch (s.engine) {
    case Engine::SQLite:
        driver = u"QSQLITE"_s;
        break;
    case Engine::PostgreSQL:
        driver = u"QPSQL"_s;
        break;
    case Engine::SqlServer:
        driver = u"QODBC"_s;
        break;
    }
    // A Qt connection is tied to its driver, so a change of engine needs a new one under the same
    // name. The member's copy is released first, since removeDatabase expects that nothing uses
    // the connection any more.
    if (QSqlDatabase::contains(m_name) && database().driverName() != driver) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db
        = QSqlDatabase::contains(m_name) ? database() : QSqlDatabase::addDatabase(driver, m_name);
    m_db = db;
    QString where;
    switch (s.engine) {
    case Engine::SQLite: {
        QString file;
        // With localFile the path is the file. Otherwise it is a folder and the database is one
        // file in it; without a database name a memory database is opened, so that there is a
        // connection although no file is meant.
        if (s.localFile) {
            file = s.path;
        } else if (s.database.isEmpty()) {
            file = u":memory:"_s;
        } else {
            file = sqliteFile(s.path, databaseTarget(s.database));
        }
        // SQLite would create a missing file on opening, and a mistyped name would then give an
        // empty database instead of an error.
        if (file != u":memory:"_s && !QFileInfo::exists(file))
            throw SqlError(u"Veri tabanı bulunamadı: %1"_s.arg(QDir::toNativeSeparators(file)));
        // Asked for even with a memory database, because ensureAttached and databases look for
        // their files in this folder.
        if (s.path.isEmpty())
            throw SqlError(u"Veri tabanı klasörü belirlenmemiş"_s);
        db.setDatabaseName(file);
        // Covers the time until afterOpen sets its own busy handler, which takes the place of this
        // one.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        where = file;
        break;
    }
    case Engine::PostgreSQL: {
        db.setHostName(s.host);
        db.setPort(s.port > 0 ? s.port : 5432);
        db.setDatabaseName(s.serverDatabase.isEmpty() ? QString(u"virodora"_s) : s.serverDatabase);
        db.setUserName(s.user);
        db.setPassword(s.password);
        // Tables without a schema are looked for in the database's own schema first, while the
        // support functions in public are still found. The schema name becomes part of the options
        // text, so it must be a plain name.
        QString path = u"public"_s;
        if (!s.database.isEmpty())
            path = requirePlainName(databaseTarget(s.database)) + u",public"_s;
        // The PostgreSQL client library takes a timeout of 0 as waiting without limit, hence at
        // least 1 second.
        db.setConnectOptions(
            u"connect_timeout=%1;options='-c search_path=%2 -c client_min_messages=warning'"_s
                .arg(qMax(1, s.connectTimeoutSeconds))
                .arg(path));
        where = u"%1:%2/%3"_s.arg(s.host).arg(db.port()).arg(db.databaseName());
        break;
    }
    case Engine::SqlServer: {
        QString conn = u"DRIVER={FreeTDS};SERVER=%1;"_s.arg(s.host);
        if (s.port > 0)
            conn += u"PORT=%1;"_s.arg(s.port);
        if (!s.database.isEmpty())
            conn += u"DATABASE=%1;"_s.arg(s.database);
        conn += u"UID=%1;PWD=%2;TDS_Version=7.4;ClientCharset=UTF-8"_s.arg(s.user, s.password);
        // QODBC accepts a whole connection string in the place of a data source name, so host,
        // database and login all travel in this one setting.
        db.setDatabaseName(conn);
        db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1"_s.arg(s.connectTimeoutSeconds));
        where = s.port > 0 ? u"%1,%2"_s.arg(s.host).arg(s.port) : s.host;
        break;
    }
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db.close();
        throw SqlError(u"Veri tabanına bağlanılamadı (%1): %2"_s.arg(where, text),
            db.lastError().nativeErrorCode());
    }
    // The set-up comes before the handler, so onAfterConnect can already run statements that need
    // the installed functions or the timeout.
    afterOpen();
    if (onAfterConnect)
        onAfterConnect(*this);
}

quint64 SqlConnection::catalogChanges() { return catalogChangeCount().load(); }

// Attached files, the timeout in force and an open transaction end with the session they belonged
// to, so what is remembered of them is reset before anything runs on the new one.
void SqlConnection::afterOpen()
{
    ++m_openCount;
    m_attached.clear();
    // Differs from any configured timeout of 0 or more, so the first statement applies the timeout
    // again.
    m_appliedTimeout = -1;
    m_inTransaction = false;
    // The new connection may lead to another database, where the key procedure has yet to be
    // looked for.
    m_keyProcedureChecked = false;
    QSqlDatabase db = database();
    switch (m_settings.engine) {
    case Engine::SQLite: {
        m_sqlite = sqliteHandle(db);
        if (sqlite3 *h = m_sqlite) {
            // Which files a transaction changed: the main file by its rows (see
            // checkOneFileWritten); an attached file by its write transaction.
            sqlite3_update_hook(
                h,
                [](void *self, int, const char *schema, const char *, sqlite3_int64) {
                    if (std::strcmp(schema, "main") == 0)
                        static_cast<SqlConnection *>(self)->m_mainRowWritten = true;
                },
                this);
            // Waiting connections try again every millisecond or so: with the default wait,
            // which sleeps longer the longer it waits, a desk could miss every short gap
            // between the other desks' postings until its time ran out. They wait 5 s, or as
            // long as the command timeout allows (applyTimeout).
            m_busy.timeoutMs = 5000;
            // SQLite now holds pointers to this object and to m_busy, so the object must stay in
            // place for as long as the connection is open.
            sqlite3_busy_handler(h, &SqlConnection::busyHandler, &m_busy);
        }
        // SQLite does not check foreign keys unless the connection asks for it, so this is
        // repeated at each opening.
        native(u"PRAGMA foreign_keys=ON"_s);
        if (sqlite3 *h = m_sqlite)
            registerSqliteFunctions(h);
        // A memory database has no file beside which a log could be kept.
        if (db.databaseName() != u":memory:"_s)
            useWriteAheadLog(u"main"_s);
        break;
    }
    case Engine::PostgreSQL: {
        if (!m_settings.database.isEmpty()) {
            // PostgreSQL accepts a search_path that names a missing schema without an error.
            // Looked up here, a missing database is reported at once and not later as a missing
            // table.
            const QString schema = databaseTarget(m_settings.database);
            QSqlQuery q = native(
                u"SELECT 1 FROM information_schema.schemata WHERE schema_name = ?"_s, { schema });
            if (!q.next()) {
                // Closed before the throw; otherwise isOpen would report a connection whose set-up
                // was never finished.
                db.close();
                throw SqlError(u"Veri tabanı bulunamadı: %1"_s.arg(m_settings.database));
            }
        }
        // The schema is not part of the key: the functions are in public and serve each schema of
        // the same server database.
        const QString key = u"%1:%2/%3"_s.arg(db.hostName()).arg(db.port()).arg(db.databaseName());
        if (!installedPostgresDatabases().contains(key)) {
            for (const QString &statement : postgresSupportFunctions())
                native(statement);
            native(postgresKeyFunction());
            // Entered only after all the statements have succeeded, so that a failed installation
            // is tried again at the next connect.
            installedPostgresDatabases().insert(key);
        }
        break;
    }
    case Engine::SqlServer:
        break;
    }
}

void SqlConnection::close()
{
    forgetStatements();
    m_sqlite = nullptr;
    // Before the first opening Qt knows no connection of this name, and there is nothing to close.
    if (!m_db.isValid() && !QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_inTransaction = false;
    m_attached.clear();
}

// Applies the timeout only when it differs from the one in force, so an unchanged setting costs no
// extra call to the server. PostgreSQL counts in milliseconds: 30 seconds are sent as 30000, and 0
// turns the limit off.
void SqlConnection::applyTimeout()
{
    const int seconds = m_settings.commandTimeoutSeconds;
    if (m_settings.engine == Engine::PostgreSQL && m_appliedTimeout != seconds) {
        ++m_calls.calls;
        QSqlQuery q(database());
        // When the SET fails, m_appliedTimeout stays as it was and the next statement tries again.
        if (q.exec(u"SET statement_timeout = %1"_s.arg(qint64(qMax(0, seconds)) * 1000)))
            m_appliedTimeout = seconds;
    } else if (m_settings.engine == Engine::SQLite && m_appliedTimeout != seconds && seconds > 0) {
        // A write waits for another connection's transaction as long as a command may run, as
        // a PostgreSQL statement waits for a lock; the busy handler set at the open keeps
        // trying in short steps for that long.
        m_busy.timeoutMs = seconds * 1000;
        m_appliedTimeout = seconds;
    }
}

// Does not return: it always ends in the throw, so callers need no way on after it. The driver's
// code travels with the error, and isReferenceViolation later judges by it.
void SqlConnection::fail(const QSqlError &error, const QString &statement)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.text().trimmed();
    // A connection the server dropped is closed here, so that the next use connects again.
    if (m_settings.engine == Engine::PostgreSQL && !database().isOpen())
        close();
    // The driver's text may repeat the statement or its values: a secret of it never goes on,
    // a bound one neither.
    throw SqlError(
        text.isEmpty() ? u"Veri tabanı hatası"_s : maskSecretsOf(text, statementText(statement)),
        code);
}

// Works in one of three ways. With prepared set, q already holds the statement and only the values
// are bound; without values the text runs directly; otherwise it is prepared for this run alone.
// shown is the text by which fail masks secrets in the driver's message.
void SqlConnection::run(QSqlQuery &q, const QString &sql, const QVariantList &values, bool prepared,
    const QString &shown)
{
    applyTimeout();
    // A limit of 0 or less becomes -1, a deadline that does not expire.
    QDeadlineTimer deadline(m_settings.commandTimeoutSeconds > 0
            ? qint64(m_settings.commandTimeoutSeconds) * 1000
            : -1);
    sqlite3 *handle = nullptr;
    if (m_settings.engine == Engine::SQLite && m_settings.commandTimeoutSeconds > 0) {
        handle = m_sqlite;
        // The check runs about once in 20000 steps of SQLite's virtual machine, which keeps its
        // cost small beside the work of the statement.
        if (handle)
            sqlite3_progress_handler(handle, 20000, sqliteProgress, &deadline);
    }
    bool ok;
    ++m_calls.calls;
    if (prepared) {
        // Binding by position replaces the values that a kept statement still has from its last
        // run.
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), boundValue(values.at(i)));
        ok = q.exec();
    } else if (values.isEmpty()) {
        // Whatever built the text, the engine reads it as it was written.
        ok = q.exec(validSqlText(sql));
    } else {
        // Prepared for this run only: prepared, run and (on a server) released again.
        m_calls.calls += m_settings.engine == Engine::SQLite ? 1 : 2;
        ok = q.prepare(validSqlText(sql));
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(boundValue(v));
            ok = q.exec();
        }
    }
    // Taken off before fail can throw, because the deadline is a local variable and SQLite must
    // not keep a pointer to it.
    if (handle)
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    if (!ok)
        fail(q.lastError(), shown);
}

// The caller gets a query of its own, so running the same text again does not disturb rows still
// being read; execKept makes no such promise.
QSqlQuery SqlConnection::exec(const QString &sql, const QVariantList &values, const QString &shown)
{
    QSqlQuery q(database());
    run(q, sql, values, false, shown);
    return q;
}

// The result is the one kept query for this text. It stays valid until the connection closes, but
// the next run of the same text starts it anew, so callers read what they need and then call
// finish.
QSqlQuery &SqlConnection::execKept(
    const QString &sql, const QVariantList &values, const QString &shown)
{
    // The statements run with bound values are the program's own texts, a set of known size:
    // each stays prepared until the connection closes.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_unique<QSqlQuery>(database());
        // Forward-only rows are not cached by Qt: they are read once, in order, which suits
        // callers that take them one after another.
        q->setForwardOnly(true);
        // On PostgreSQL preparing is already a call to the server, so the timeout has to be in
        // force before it.
        applyTimeout();
        ++m_calls.calls;
        if (!q->prepare(validSqlText(sql)))
            fail(q->lastError(), shown);
        // Stored only after the prepare succeeded, so a text that the engine refused is prepared
        // afresh the next time.
        it = m_statements.emplace(sql, std::move(q)).first;
    }
    run(*it->second, sql, values, true, shown);
    return *it->second;
}

void SqlConnection::forgetStatements()
{
    // Prepared statements belong to the open connection: they go before it closes.
    for (Kept &k : m_translations)
        k.query = nullptr;
    // m_statements owns the queries, so the pointers to them in m_translations were set to null
    // first. The translations stay, because their text does not depend on the open connection.
    m_statements.clear();
}

QVariant SqlConnection::boundValue(const QVariant &value) const
{
    // Dates go as the text the dialect writes for them, so that a bound date compares equal to
    // what a literal stored (SQLite keeps date-times as text) and PostgreSQL reads them as its
    // column's type rather than as a time in some time zone.
    auto unquoted = [](const QString &literal) {
        // A bound value carries no quotes, so the literal loses its first and last character:
        // 'abc' is bound as abc. A literal that reads NULL is bound as a null text.
        return literal == u"NULL"_s ? QVariant(QMetaType::fromType<QString>())
                                    : QVariant(literal.mid(1, literal.size() - 2));
    };
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // Text goes as the engine can read it, whatever built it.
        return value.isNull() ? value : QVariant(validSqlText(value.toString()));
    case QMetaType::QDate:
        return value.isNull() ? value : unquoted(m_dialect.dateLiteral(value.toDate()));
    case QMetaType::QDateTime:
        return value.isNull() ? value : unquoted(m_dialect.dateTimeLiteral(value.toDateTime()));
    case QMetaType::QTime:
        return value.isNull() ? value : unquoted(m_dialect.timeLiteral(value.toTime()));
    default:
        return value;
    }
}

// Writes a value as it would stand in the caller's own statement. Only statementText uses it; the
// engine gets the value bound, by way of boundValue.
QString SqlConnection::literalOf(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return u"NULL"_s;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return m_dialect.booleanLiteral(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest digits that read back as the same number: 0.1 stays 0.1 and does not become
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return m_dialect.dateLiteral(value.toDate());
    case QMetaType::QDateTime:
        return m_dialect.dateTimeLiteral(value.toDateTime());
    case QMetaType::QTime:
        return m_dialect.timeLiteral(value.toTime());
    case QMetaType::QByteArray:
        // Binary values in the statement's own (T-SQL) form.
        return u"0x"_s + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return m_dialect.stringLiteral(value.toString(), true);
    }
}

// The list is there only while runBound is at work, which is when a handler can ask for it; at
// other times the result is an empty list.
const QVariantList &SqlConnection::boundValues() const
{
    static const QVariantList none;
    return m_bound ? *m_bound : none;
}

// Puts the bound values in the place of the marks. A = ? AND B = '?' with the number 5 gives A = 5
// AND B = '?', because forEachMark passes over the quoted mark.
QString SqlConnection::statementText(const QString &tsql) const
{
    if (!m_bound || m_bound->isEmpty())
        return tsql;
    QString text;
    text.reserve(tsql.size() + 16 * m_bound->size());
    qsizetype from = 0;
    int n = 0;
    forEachMark(tsql, [&](qsizetype at) {
        text += QStringView(tsql).mid(from, at - from);
        // When there are more marks than values, value() gives an invalid QVariant, which
        // literalOf writes as NULL.
        text += literalOf(m_bound->value(n++));
        from = at + 1;
    });
    text += QStringView(tsql).mid(from);
    return text;
}

// SQLite calls this again and again while a lock is held elsewhere, with count starting at 0 for a
// new wait; that is where the clock starts. Returning 0 gives up and the statement fails as busy.
// The pauses run from 500 to 1200 microseconds; with count 9 it is 600.
int SqlConnection::busyHandler(void *wait, int count)
{
    auto *w = static_cast<BusyWait *>(wait);
    if (count == 0)
        w->since.start();
    if (w->since.elapsed() >= w->timeoutMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 100 * (count % 8)));
    return 1;
}

void SqlConnection::useWriteAheadLog(const QString &schema)
{
    // Readers and the writer no longer wait for each other, and a commit writes the log once
    // instead of a journal and the file; FULL keeps every committed transaction on disk.
    // A file that cannot change its mode now (another program holds it) keeps its journal.
    const QString s = u'"' + schema + u'"';
    // An error in the first statement skips the second one too, and the connection goes on with
    // the modes it had. The log is a matter of speed and waiting, so a failure here does not stop
    // the opening or the attaching.
    try {
        exec(u"PRAGMA %1.journal_mode=WAL"_s.arg(s), {}, {});
        exec(u"PRAGMA %1.synchronous=FULL"_s.arg(s), {}, {});
    } catch (const SqlError &) {
    }
}

void SqlConnection::checkOneFileWritten()
{
    // In write-ahead-log mode SQLite commits each file of a transaction on its own: a
    // transaction that wrote the company file and an attached one could be kept in one and lost
    // in the other. Such a transaction is refused before its commit; the caller rolls it back.
    sqlite3 *h = m_sqlite;
    // Without attached files a transaction can write to one file only, and nothing needs to be
    // asked.
    if (!h || m_attached.isEmpty())
        return;
    QStringList written;
    QStringList schemas { u"main"_s };
    schemas << m_attached;
    bool wal = false;
    for (const QString &schema : std::as_const(schemas)) {
        // The main file holds a write transaction from BEGIN on (its lock); it counts as
        // written when a row of it changed.
        const bool isMain = schema == u"main"_s;
        // The two kinds of file are asked differently: for main the flag set by the update hook
        // counts, for an attached file the state of its transaction.
        if (isMain ? !m_mainRowWritten
                   : sqlite3_txn_state(h, schema.toUtf8().constData()) != SQLITE_TXN_WRITE)
            continue;
        written << schema;
        QSqlQuery mode(database());
        if (mode.exec(u"PRAGMA \"%1\".journal_mode"_s.arg(schema)) && mode.next()
            && mode.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) == 0)
            wal = true;
    }
    // One written file passes, and so do several that all keep ordinary journals, which SQLite
    // commits together. It takes two written files and at least one in write-ahead-log mode to be
    // refused.
    if (written.size() > 1 && wal)
        throw SqlError(
            u"Bir işlem birden çok veri tabanı dosyasına yazamaz (%1); işlem kaydedilmedi"_s.arg(
                written.join(u", "_s)));
}

// For text already in the engine's own SQL: nothing is translated or attached, and no handler is
// told.
QSqlQuery SqlConnection::native(const QString &sql, const QVariantList &values)
{
    ensureOpen();
    return exec(sql, values, sql);
}

// Attaches the database on the way, so that the name returned can be used in the next statement.
// An empty name means the connection's own file.
QString SqlConnection::sqliteSchema(const QString &database)
{
    if (database.isEmpty())
        return u"main"_s;
    ensureAttached(database);
    return databaseTarget(database);
}

QString SqlConnection::pgSchema(const QString &database) const
{
    return databaseTarget(database.isEmpty() ? m_settings.database : database);
}

// Attaches a database at most once per connection: the alias is looked up in m_attached without
// regard to case, as SQLite itself compares such names. It does nothing on the two servers.
void SqlConnection::ensureAttached(const QString &database)
{
    if (m_settings.engine != Engine::SQLite)
        return;
    const QString alias = databaseTarget(database);
    if (alias.compare(u"main"_s, Qt::CaseInsensitive) == 0
        || m_attached.contains(alias, Qt::CaseInsensitive))
        return;
    // The alias is written into the statement as an identifier, which cannot be bound; the file
    // name can be, and is.
    requirePlainName(alias);
    // A local file has no configured folder of databases, so its neighbours are looked for in the
    // folder it lies in.
    const QString folder
        = m_settings.localFile ? QFileInfo(m_settings.path).absolutePath() : m_settings.path;
    const QString file = sqliteFile(folder, alias);
    // ATTACH would create a missing file, so its absence has to be noticed before.
    if (!QFileInfo::exists(file))
        throw SqlError(u"Veri tabanı bulunamadı: %1"_s.arg(database));
    exec(u"ATTACH DATABASE ? AS \"%1\""_s.arg(alias), { file }, {});
    // Added only once the ATTACH has succeeded. checkOneFileWritten goes through this list, and it
    // is emptied when the connection closes or opens anew.
    m_attached << alias;
    useWriteAheadLog(alias);
}

// SQL Server takes the T-SQL as it stands. For the other engines the databases that the
// translation names are attached before the statement runs, since SQLite would not know their
// schemas otherwise. The original text goes along for masking errors.
QSqlQuery SqlConnection::runTranslated(const QString &tsql, bool forRows)
{
    ensureOpen();
    if (m_settings.engine == Engine::SqlServer)
        return exec(tsql, {}, tsql);
    const Translation t = m_dialect.translate(tsql);
    for (const QString &db : t.databases)
        ensureAttached(db);
    Q_UNUSED(forRows);
    return exec(t.sql, {}, tsql);
}

// Runs a statement without telling the handlers, which suits the class's own work, such as
// addColumn. SQL Server runs batches with control flow itself; for the other engines they are
// carried out here step by step.
QSqlQuery SqlConnection::runQuiet(const QString &tsql, bool forRows)
{
    ensureOpen();
    if (m_settings.engine != Engine::SqlServer && isControlFlowBatch(tsql)) {
        ConnectionBatchExecutor executor(*this);
        const QString last = runControlFlowBatch(tsql, executor);
        // The batch may leave a last statement to run, and its rows become the result. Nothing
        // left means a query without rows.
        if (!last.isEmpty())
            return runTranslated(last, true);
        return QSqlQuery(database());
    }
    return runTranslated(tsql, forRows);
}

// onWillExecute is followed by onExecuteComplete, with null after success or with the SqlError,
// which is then thrown on. The connection is opened before the first of them, so a failed connect
// raises neither.
QSqlQuery SqlConnection::runWithEvents(const QString &tsql, bool forRows)
{
    ensureOpen();
    if (onWillExecute)
        onWillExecute(*this, tsql);
    QSqlQuery q;
    try {
        q = runQuiet(tsql, forRows);
    } catch (const SqlError &e) {
        if (onExecuteComplete)
            onExecuteComplete(*this, tsql, &e);
        throw;
    }
    if (onExecuteComplete)
        onExecuteComplete(*this, tsql, nullptr);
    return q;
}

QSqlQuery SqlConnection::query(const QString &tsql) { return runWithEvents(tsql, true); }

// Translates a text once and keeps the result. The returning column is part of the key, because
// the same INSERT with and without it gives different SQL; the control character between the two
// parts keeps them from running together.
SqlConnection::Kept &SqlConnection::kept(const QString &tsql, const QString &returning)
{
    const QString key = returning.isEmpty() ? tsql : tsql + u'\x1f' + returning;
    auto it = m_translations.find(key);
    if (it != m_translations.end())
        return it.value();
    Translation t = m_settings.engine == Engine::SqlServer ? Translation { tsql, {} }
                                                           : m_dialect.translate(tsql);
    if (!returning.isEmpty()) {
        QString sql = t.sql.trimmed();
        // RETURNING has to stand inside the statement, so a closing semicolon is cut off before it
        // is added.
        while (sql.endsWith(u';'))
            sql.chop(1);
        t.sql = sql + u" RETURNING "_s + m_dialect.quoteName(returning);
    }
    // Starts without a query; runBound fills the pointer in after the first successful run.
    return m_translations.insert(key, Kept { std::move(t), nullptr }).value();
}

// The road of all statements with bound values. It opens the connection first, because the
// handlers called during the opening may run statements of their own, and only then makes the
// values visible through m_bound.
QSqlQuery &SqlConnection::runBound(
    const QString &tsql, const QVariantList &values, const QString &returning)
{
    ensureOpen();
    // Puts the former m_bound back on each way out, also after a throw. The former pointer matters
    // when a handler runs another bound statement inside this one.
    struct Bound
    {
        const QVariantList *&slot;
        const QVariantList *saved;
        ~Bound() { slot = saved; }
    } bound { m_bound, m_bound };
    // Only a pointer to the caller's list, which therefore has to live until this call returns.
    m_bound = &values;
    if (onWillExecute)
        onWillExecute(*this, tsql);
    QSqlQuery *q = nullptr;
    try {
        Kept &k = kept(tsql, returning);
        for (const QString &db : k.translation.databases)
            ensureAttached(db);
        // From the second run on, the query is reached without a search in m_statements. Closing
        // the connection sets the pointer to null, and the other branch then prepares the
        // statement again.
        if (k.query) {
            q = k.query;
            run(*q, k.translation.sql, values, true, tsql);
        } else {
            q = &execKept(k.translation.sql, values, tsql);
            k.query = q;
        }
    } catch (const SqlError &e) {
        if (onExecuteComplete)
            onExecuteComplete(*this, tsql, &e);
        throw;
    }
    if (onExecuteComplete)
        onExecuteComplete(*this, tsql, nullptr);
    return *q;
}

// The rows belong to the kept statement: running the same text again replaces them, so a loop over
// them must not run its own statement a second time.
QSqlQuery &SqlConnection::query(const QString &tsql, const QVariantList &values)
{
    return runBound(tsql, values);
}

int SqlConnection::execute(const QString &tsql, const QVariantList &values)
{
    QSqlQuery &q = runBound(tsql, values);
    // Read before finish, after which the query is no longer active and gives -1.
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

// No row gives an invalid QVariant. The value is taken before finish, which lets the row go.
QVariant SqlConnection::scalar(const QString &tsql, const QVariantList &values)
{
    QSqlQuery &q = runBound(tsql, values);
    QVariant v = q.next() ? q.value(0) : QVariant();
    // The kept statement lets go of its rows, so that it holds no read open on the engine.
    q.finish();
    return v;
}

// SQL Server needs a second call for the key. On the other engines the INSERT returns it through
// RETURNING, which saves that call and ties the key to this very row.
QVariant SqlConnection::insertReturningKey(
    const QString &tsql, const QVariantList &values, const QString &table, const QString &keyColumn)
{
    if (m_settings.engine == Engine::SqlServer) {
        execute(tsql, values);
        return lastInsertedKey(table, keyColumn);
    }
    // The column name becomes part of the SQL text in kept, so it is checked and not bound.
    requirePlainName(keyColumn);
    QSqlQuery &q = runBound(tsql, values, keyColumn);
    const QVariant key = q.next() ? q.value(0) : QVariant();
    q.finish();
    return key;
}

int SqlConnection::execute(const QString &tsql)
{
    return runWithEvents(tsql, false).numRowsAffected();
}

QVariant SqlConnection::scalar(const QString &tsql)
{
    QSqlQuery q = query(tsql);
    return q.next() ? q.value(0) : QVariant();
}

void SqlConnection::beginSqliteWrite()
{
    // The write lock is taken at once, so that two workstations cannot both read a value and
    // then write it; only on the main file, since BEGIN IMMEDIATE would also lock every
    // attached database (the set-up database that other connections write to).
    // The value is read before BEGIN: a read inside the transaction would make the write that
    // follows fail at once, instead of waiting, while another connection holds the lock.
    // Nothing attached: the main file's lock is the transaction's only one.
    m_mainRowWritten = false;
    if (m_attached.isEmpty()) {
        execKept(u"BEGIN IMMEDIATE"_s, {}, {});
        return;
    }
    QSqlQuery &v = execKept(u"PRAGMA main.user_version"_s, {}, {});
    const int version = v.next() ? v.value(0).toInt() : 0;
    // Ends the read before BEGIN, so that no open read reaches into the transaction.
    v.finish();
    execKept(u"BEGIN"_s, {}, {});
    try {
        // Writing the number back unchanged is what takes the write lock: a version of 7 is set to
        // 7 again. Only main is named, so attached files stay free for others.
        execKept(u"PRAGMA main.user_version = %1"_s.arg(version), {}, {});
    } catch (const SqlError &) {
        // Without this the connection would stay inside the BEGIN that did succeed, and the next
        // one would fail. The statement runs on a query of its own, so that an error in it does
        // not replace the first one.
        QSqlQuery(database()).exec(u"ROLLBACK"_s);
        throw;
    }
}

void SqlConnection::beginTransaction()
{
    ensureOpen();
    if (m_settings.engine == Engine::SQLite) {
        beginSqliteWrite();
    } else {
        ++m_calls.calls;
        if (!database().transaction())
            fail(database().lastError(), u"BEGIN TRANSACTION"_s);
    }
    // Set only after the transaction has really begun: lockUntilTransactionEnds and allocateKey
    // decide by it.
    m_inTransaction = true;
    if (onBeginTransComplete)
        onBeginTransComplete(*this);
}

// After an error, the refusal by checkOneFileWritten included, m_inTransaction stays set as long
// as the connection is open: the transaction has not ended, and the caller has to call rollback.
void SqlConnection::commit()
{
    try {
        if (m_settings.engine == Engine::SQLite) {
            checkOneFileWritten();
            execKept(u"COMMIT"_s, {}, {});
        } else {
            ++m_calls.calls;
            if (!database().commit())
                fail(database().lastError(), u"COMMIT"_s);
        }
        ++m_calls.commits;
    } catch (const SqlError &e) {
        if (onCommitTransComplete)
            onCommitTransComplete(*this, &e);
        throw;
    }
    m_inTransaction = false;
    if (onCommitTransComplete)
        onCommitTransComplete(*this, nullptr);
}

void SqlConnection::rollback()
{
    try {
        if (m_settings.engine == Engine::SQLite) {
            execKept(u"ROLLBACK"_s, {}, {});
        } else {
            ++m_calls.calls;
            if (!database().rollback())
                fail(database().lastError(), u"ROLLBACK"_s);
        }
    } catch (const SqlError &e) {
        // Unlike a failed commit, a failed rollback clears the flag, so a later allocateKey on
        // SQLite begins a transaction of its own.
        m_inTransaction = false;
        if (onRollbackTransComplete)
            onRollbackTransComplete(*this, &e);
        throw;
    }
    m_inTransaction = false;
    if (onRollbackTransComplete)
        onRollbackTransComplete(*this, nullptr);
}

// Needs an open transaction, because its end is what releases the lock. Outside of one, PostgreSQL
// would let the lock go as soon as the statement was done.
void SqlConnection::lockUntilTransactionEnds(const QString &resource)
{
    if (!m_inTransaction)
        throw SqlError(u"Kilit yalnızca bir işlemin içinde alınabilir: %1"_s.arg(resource));
    switch (m_settings.engine) {
    case Engine::SQLite:
        // beginTransaction has already taken the write lock of the main file, which keeps other
        // writers of that file out.
        return;
    case Engine::PostgreSQL: {
        // Advisory locks belong to the server's database, which holds every company schema: the
        // schema is part of the name. The statement is kept prepared, as the desks repeat it.
        static const QString lock = u"SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"_s;
        // The lock is known by a number, so the name is hashed: schema s1 and resource STOK are
        // hashed as s1.STOK. The call waits until the holder's transaction ends or the statement
        // timeout stops it.
        execKept(lock, { pgSchema({}) + u'.' + resource }, lock).finish();
        return;
    }
    case Engine::SqlServer: {
        QSqlQuery q = native(u"SET NOCOUNT ON; DECLARE @R INT; "
                             "EXEC @R = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                             "@LockOwner = 'Transaction'; SELECT @R"_s,
            { resource });
        // sp_getapplock answers 0 or more when the lock was granted and a negative number when it
        // was not. SET NOCOUNT ON keeps row counts from coming before the result read here.
        if (!q.next() || q.value(0).toInt() < 0)
            throw SqlError(u"Kilit alınamadı: %1"_s.arg(resource));
        return;
    }
    }
}

QStringList SqlConnection::tableNames()
{
    QSqlQuery q;
    switch (m_settings.engine) {
    case Engine::SQLite:
        // SQLite's internal tables are left out. The underscore is escaped because LIKE takes it
        // for any one character: unescaped, a table named SQLITEX would be left out as well.
        q = native(u"SELECT name FROM main.sqlite_master WHERE type = 'table' "
                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"_s);
        break;
    case Engine::PostgreSQL:
        q = native(u"SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
                   "AND table_type = 'BASE TABLE' ORDER BY table_name"_s,
            { pgSchema({}) });
        break;
    case Engine::SqlServer:
        q = native(u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = "
                   "'BASE TABLE' ORDER BY TABLE_NAME"_s);
        break;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Each engine treats letter case in its own way. SQLite compares with NOCASE, PostgreSQL folds
// unquoted names to lower case, so the name is lowered first, and SQL Server follows the collation
// of its catalog. The checks below work alike.
bool SqlConnection::tableExists(const QString &table, const QString &database)
{
    switch (m_settings.engine) {
    case Engine::SQLite: {
        // Attaches the database when needed, so on SQLite a missing database throws here and does
        // not count as a missing table.
        const QString alias = sqliteSchema(database);
        return native(
            u"SELECT 1 FROM \"%1\".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s
                .arg(alias),
            { table })
            .next();
    }
    case Engine::PostgreSQL:
        return native(
            u"SELECT 1 FROM information_schema.tables WHERE table_schema = ? AND table_name = ? "
            "AND table_type = 'BASE TABLE'"_s,
            { pgSchema(database), table.toLower() })
            .next();
    case Engine::SqlServer: {
        const QString prefix = database.isEmpty() ? QString() : sqlServerName(database) + u'.';
        return native(
            u"SELECT 1 FROM %1INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ? AND TABLE_TYPE = 'BASE TABLE'"_s
                .arg(prefix),
            { table })
            .next();
    }
    }
    return false;
}

// A table that does not exist gives an empty list and no error, so callers cannot tell it from an
// unreadable name; tableExists answers that question.
QStringList SqlConnection::tableColumns(const QString &table, const QString &database)
{
    QStringList names;
    QSqlQuery q;
    switch (m_settings.engine) {
    case Engine::SQLite: {
        const QString alias = sqliteSchema(database);
        q = native(u"SELECT name FROM pragma_table_info(?, ?)"_s, { table, alias });
        break;
    }
    case Engine::PostgreSQL:
        q = native(u"SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND "
                   u"table_name = ? "
                   "ORDER BY ordinal_position"_s,
            { pgSchema(database), table.toLower() });
        break;
    case Engine::SqlServer: {
        const QString prefix = database.isEmpty() ? QString() : sqlServerName(database) + u'.';
        q = native(
            u"SELECT COLUMN_NAME FROM %1INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s
                .arg(prefix),
            { table });
        break;
    }
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Reads the whole column list at each call; for several columns of one table, a single call of
// tableColumns costs less.
bool SqlConnection::columnExists(
    const QString &table, const QString &column, const QString &database)
{
    return tableColumns(table, database).contains(column, Qt::CaseInsensitive);
}

// The index is looked for together with its table, so an index of the same name on another table
// does not count.
bool SqlConnection::indexExists(const QString &table, const QString &index, const QString &database)
{
    switch (m_settings.engine) {
    case Engine::SQLite: {
        const QString alias = sqliteSchema(database);
        return native(u"SELECT 1 FROM \"%1\".sqlite_master WHERE type = 'index' AND tbl_name = ? "
                      u"COLLATE NOCASE "
                      "AND name = ? COLLATE NOCASE"_s.arg(alias),
            { table, index })
            .next();
    }
    case Engine::PostgreSQL:
        return native(
            u"SELECT 1 FROM pg_indexes WHERE schemaname = ? AND tablename = ? AND indexname = ?"_s,
            { pgSchema(database), table.toLower(), index.toLower() })
            .next();
    case Engine::SqlServer: {
        const QString prefix = database.isEmpty() ? QString() : sqlServerName(database) + u'.';
        return native(
            u"SELECT 1 FROM %1sys.indexes WHERE object_id = OBJECT_ID(?) AND name = ?"_s.arg(
                prefix),
            { table, index })
            .next();
    }
    }
    return false;
}

// Views need their own question, because tableExists counts base tables only on each of the three
// engines.
bool SqlConnection::viewExists(const QString &view, const QString &database)
{
    switch (m_settings.engine) {
    case Engine::SQLite: {
        const QString alias = sqliteSchema(database);
        return native(
            u"SELECT 1 FROM \"%1\".sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"_s
                .arg(alias),
            { view })
            .next();
    }
    case Engine::PostgreSQL:
        return native(
            u"SELECT 1 FROM information_schema.views WHERE table_schema = ? AND table_name = ?"_s,
            { pgSchema(database), view.toLower() })
            .next();
    case Engine::SqlServer: {
        const QString prefix = database.isEmpty() ? QString() : sqlServerName(database) + u'.';
        return native(
            u"SELECT 1 FROM %1INFORMATION_SCHEMA.VIEWS WHERE TABLE_NAME = ?"_s.arg(prefix),
            { view })
            .next();
    }
    }
    return false;
}

// What counts as a database differs: a .sqlite file in the folder, a schema of the PostgreSQL
// database without its system schemas and public, or an entry in SQL Server's own list, which
// includes its system databases.
QStringList SqlConnection::databases()
{
    QStringList names;
    switch (m_settings.engine) {
    case Engine::SQLite: {
        const QString folder
            = m_settings.localFile ? QFileInfo(m_settings.path).absolutePath() : m_settings.path;
        const QStringList files
            = QDir(folder).entryList({ u"*.sqlite"_s }, QDir::Files, QDir::Name);
        // completeBaseName cuts off only the last suffix, so FIRMA.2024.sqlite is listed as
        // FIRMA.2024.
        for (const QString &f : files)
            names << QFileInfo(f).completeBaseName();
        break;
    }
    case Engine::PostgreSQL: {
        QSqlQuery q = native(
            u"SELECT schema_name FROM information_schema.schemata WHERE schema_name NOT LIKE "
            u"'pg\\_%' "
            "AND schema_name NOT IN ('information_schema', 'public') ORDER BY schema_name"_s);
        while (q.next())
            names << q.value(0).toString();
        break;
    }
    case Engine::SqlServer: {
        QSqlQuery q = native(u"SELECT name FROM master.dbo.sysdatabases ORDER BY name"_s);
        while (q.next())
            names << q.value(0).toString();
        break;
    }
    }
    return names;
}

bool SqlConnection::databaseExists(const QString &database)
{
    if (database.isEmpty())
        return false;
    switch (m_settings.engine) {
    case Engine::SQLite: {
        const QString folder
            = m_settings.localFile ? QFileInfo(m_settings.path).absolutePath() : m_settings.path;
        // Answered from the folder alone, without opening a connection, so it also works before
        // the first database exists.
        return QFileInfo::exists(sqliteFile(folder, databaseTarget(database)));
    }
    case Engine::PostgreSQL:
        return native(u"SELECT 1 FROM information_schema.schemata WHERE schema_name = ?"_s,
            { databaseTarget(database) })
            .next();
    case Engine::SqlServer:
        return native(u"SELECT 1 FROM master.dbo.sysdatabases WHERE name = ?"_s, { database })
            .next();
    }
    return false;
}

void SqlConnection::createDatabase(const QString &database)
{
    const QString target = requirePlainName(databaseTarget(database));
    switch (m_settings.engine) {
    case Engine::SQLite: {
        if (m_settings.localFile)
            throw SqlError(u"Yerel veri tabanı dosyasında yeni veri tabanı oluşturulamaz"_s);
        // On a first start the folder may not be there yet; an existing folder is left as it is.
        QDir().mkpath(m_settings.path);
        const QString file = sqliteFile(m_settings.path, target);
        // Has to come before the opening below, because WriteOnly would cut an existing database
        // down to nothing.
        if (QFileInfo::exists(file))
            throw SqlError(u"Veri tabanı zaten var: %1"_s.arg(database));
        // A file of no bytes is an empty SQLite database.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw SqlError(u"Veri tabanı dosyası oluşturulamadı: %1"_s.arg(f.errorString()));
        f.close();
        break;
    }
    case Engine::PostgreSQL:
        native(u"CREATE SCHEMA \"%1\""_s.arg(target));
        break;
    case Engine::SqlServer:
        // The collation is given here, because otherwise the server's default would decide how
        // text is compared and sorted.
        native(u"CREATE DATABASE %1 COLLATE Turkish_CI_AS"_s.arg(sqlServerName(database)));
        break;
    }
}

void SqlConnection::dropDatabase(const QString &database)
{
    const QString target = requirePlainName(databaseTarget(database));
    switch (m_settings.engine) {
    case Engine::SQLite: {
        // A file that this connection has attached is detached first, so that it is not removed
        // while still in use here.
        if (m_attached.contains(target, Qt::CaseInsensitive)) {
            native(u"DETACH DATABASE \"%1\""_s.arg(target));
            m_attached.removeAll(target);
        }
        const QString file = sqliteFile(m_settings.path, target);
        QFile::remove(file);
        // These two belong to the write-ahead log. Left behind, they would lie beside a new
        // database of the same name as the log of the former one.
        QFile::remove(file + u"-wal"_s);
        QFile::remove(file + u"-shm"_s);
        break;
    }
    case Engine::PostgreSQL:
        // CASCADE removes the tables and whatever else the schema holds; a schema that is not
        // there is no error.
        native(u"DROP SCHEMA IF EXISTS \"%1\" CASCADE"_s.arg(target));
        break;
    case Engine::SqlServer:
        native(u"DROP DATABASE %1"_s.arg(sqlServerName(database)));
        break;
    }
}

// tsqlType is T-SQL for every engine: runQuiet has the whole ALTER translated where the engine
// needs it. Table and column become part of the text, hence the checks.
void SqlConnection::addColumn(const QString &table, const QString &column, const QString &tsqlType)
{
    requirePlainName(table);
    requirePlainName(column);
    runQuiet(
        u"ALTER TABLE %1 ADD %2 %3"_s.arg(table, m_dialect.quoteName(column), tsqlType), false);
    // Raised only after the ALTER has succeeded, as a failed one leaves the columns unchanged.
    ++catalogChangeCount();
}

// The SQL Server counterpart of engcapital in PostgreSQL: Turkish letters become plain capitals,
// the ampersand is dropped and the rest is put in upper case. Çiğ & Süt gives CIG  SUT, with both
// spaces kept. UPPER comes last, when dotted and dotless i are already I.
QString SqlConnection::engCapitalFunctionBody()
{
    // The letters are compared in a binary collation, so that each maps only to its own
    // replacement.
    return u"(@VERI NVARCHAR(1000))\r\nRETURNS NVARCHAR(1000)\r\nAS\r\nBEGIN\r\n"
           "  DECLARE @S NVARCHAR(1000)\r\n"
           "  SET @S = @VERI\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'Ç', N'C')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ç', N'C')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'Ş', N'S')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ş', N'S')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'Ğ', N'G')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ğ', N'G')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'Ö', N'O')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ö', N'O')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'Ü', N'U')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ü', N'U')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'İ', N'I')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'ı', N'I')\r\n"
           "  SET @S = REPLACE(@S COLLATE Latin1_General_BIN, N'i', N'I')\r\n  SET @S = REPLACE(@S "
           "COLLATE Latin1_General_BIN, N'&', N'')\r\n"
           "  RETURN UPPER(@S COLLATE Latin1_General_BIN)\r\nEND"_s;
}

// The first UPDATE is the usual way and reads and raises the counter in one statement: SIRANO 7
// gives 7 and leaves 8. Only a missing or NULL counter goes on to the locked part, which looks
// again, as another session may have made the row meanwhile. With a largest key of 41 the seed is
// 42: the caller gets 42 and the row holds 43.
QString SqlConnection::keyProcedureSql()
{
    // HOLDLOCK keeps the range of a missing counter row locked until the row is there, so two
    // sessions using a table for the first time cannot both start from the same largest key.
    return u"CREATE PROCEDURE [dbo].[SPREADID2] @TNAME NVARCHAR(255), @FIELDNAME NVARCHAR(50) = "
           u"'', @NEWID INT OUTPUT AS\r\n"
           "BEGIN\r\n"
           "  SET NOCOUNT ON\r\n"
           "  SET @NEWID = NULL\r\n"
           "  UPDATE SAYACLAR WITH (ROWLOCK) SET @NEWID = SIRANO, SIRANO = SIRANO + 1 WHERE "
           "TABLENAME = @TNAME AND SIRANO IS NOT NULL\r\n"
           "  IF @NEWID IS NOT NULL RETURN\r\n"
           "  DECLARE @SEED INT, @SQL NVARCHAR(4000)\r\n"
           "  SET @SEED = 1\r\n"
           "  BEGIN TRAN\r\n"
           "  IF EXISTS (SELECT 1 FROM SAYACLAR WITH (UPDLOCK, HOLDLOCK) WHERE TABLENAME = @TNAME "
           "AND SIRANO IS NOT NULL)\r\n"
           "  BEGIN\r\n"
           "    UPDATE SAYACLAR SET @NEWID = SIRANO, SIRANO = SIRANO + 1 WHERE TABLENAME = "
           "@TNAME\r\n"
           "    COMMIT TRAN\r\n"
           "    RETURN\r\n"
           "  END\r\n"
           "  IF ISNULL(@FIELDNAME, '') <> '' AND OBJECT_ID(QUOTENAME(@TNAME), 'U') IS NOT NULL\r\n"
           "  BEGIN\r\n"
           "    SET @SQL = N'SELECT @M = ISNULL(MAX(' + QUOTENAME(@FIELDNAME) + N'), 0) + 1 FROM ' "
           "+ QUOTENAME(@TNAME)\r\n"
           "    EXEC sp_executesql @SQL, N'@M INT OUTPUT', @M = @SEED OUTPUT\r\n"
           "  END\r\n"
           "  SET @NEWID = @SEED\r\n"
           "  UPDATE SAYACLAR SET SIRANO = @SEED + 1 WHERE TABLENAME = @TNAME\r\n"
           "  IF @@ROWCOUNT = 0\r\n"
           "    INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (@TNAME, @SEED + 1)\r\n"
           "  COMMIT TRAN\r\n"
           "END\r\n"_s;
}

// Hands out the next key of a table from its row in SAYACLAR, where SIRANO is the next free
// number. Inside the caller's transaction the increment belongs to it, and a rollback takes it
// back.
qint64 SqlConnection::allocateKey(const QString &table, const QString &field)
{
    switch (m_settings.engine) {
    case Engine::SqlServer: {
        if (!m_keyProcedureChecked) {
            // CREATE PROCEDURE must be the first statement of its batch, so it cannot follow the
            // IF directly and is passed to EXEC as text. The flag set afterwards saves this
            // question until the next opening.
            runQuiet(u"IF OBJECT_ID('dbo.SPREADID2', 'P') IS NULL EXEC("_s
                    + m_dialect.stringLiteral(keyProcedureSql(), true) + u')',
                false);
            m_keyProcedureChecked = true;
        }
        QSqlQuery q
            = runQuiet(u"DECLARE @ID INT\rEXEC SPREADID2 %1,%2, @ID OUTPUT\rSELECT @ID"_s.arg(
                           m_dialect.stringLiteral(table), m_dialect.stringLiteral(field)),
                true);
        if (!q.next())
            throw SqlError(u"SPREADID2 değer döndürmedi"_s);
        return q.value(0).toLongLong();
    }
    case Engine::PostgreSQL: {
        ensureOpen();
        // The counter row's increment itself; the procedure only for a first use of the table
        // (or a counter without a number), which it starts from the table's largest key.
        const QString next = u"UPDATE sayaclar SET sirano = sirano + 1 WHERE tablename = ? AND "
                             u"sirano IS NOT NULL RETURNING sirano - 1"_s;
        QSqlQuery &n = execKept(next, { table }, next);
        QVariant key = n.next() ? n.value(0) : QVariant();
        n.finish();
        if (key.isNull()) {
            const QString sql = u"SELECT public.spreadid2(?, ?)"_s;
            QSqlQuery &q = execKept(sql, { table, field }, sql);
            key = q.next() ? q.value(0) : QVariant();
            q.finish();
        }
        // Outside a transaction the counter's statement commits on its own.
        if (!m_inTransaction)
            ++m_calls.commits;
        if (key.isNull())
            throw SqlError(u"SPREADID2 değer döndürmedi"_s);
        return key.toLongLong();
    }
    case Engine::SQLite:
        break;
    }
    // The write lock is taken before the counter is read, so the increment, and on the first
    // use of a table the largest key and the new counter row, are one step for every connection.
    ensureOpen();
    // Only a transaction begun by this call is committed or rolled back by it; inside the
    // caller's, the steps simply join in. The flag is read after ensureOpen, because opening
    // resets it.
    const bool own = !m_inTransaction;
    if (own)
        beginSqliteWrite();
    try {
        qint64 key = 0;
        const QString next
            = u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 WHERE TABLENAME = ? AND SIRANO IS NOT NULL RETURNING SIRANO - 1"_s;
        QSqlQuery &q = execKept(next, { table }, next);
        if (q.next()) {
            key = q.value(0).toLongLong();
            // Finished before COMMIT, which SQLite refuses while a writing statement is still
            // being read. RETURNING sees the raised value, so SIRANO - 1 is the number before: 7
            // is handed out and 8 stays.
            q.finish();
        } else {
            q.finish();
            qint64 seed = 1;
            // A counter need not belong to a table: a name that is not plain, or that no table
            // has, starts at 1. So does a call without a key field.
            if (!field.isEmpty() && isPlainName(table) && tableExists(table)) {
                requirePlainName(field);
                QSqlQuery m = native(u"SELECT MAX(\"%1\") FROM \"%2\""_s.arg(field, table));
                // MAX over an empty table is NULL, which reads as 0 and gives the seed 1. With a
                // largest key of 41 the seed is 42; the caller gets 42 and the counter is stored
                // as 43.
                seed = (m.next() ? m.value(0).toLongLong() : 0) + 1;
            }
            QSqlQuery up = native(
                u"UPDATE SAYACLAR SET SIRANO = ? WHERE TABLENAME = ?"_s, { seed + 1, table });
            // The UPDATE reaches a row that is there but has no number; only when there is no row
            // at all is one inserted.
            if (up.numRowsAffected() == 0)
                native(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (?, ?)"_s,
                    { table, seed + 1 });
            key = seed;
        }
        if (own) {
            execKept(u"COMMIT"_s, {}, {});
            ++m_calls.commits;
        }
        return key;
    } catch (...) {
        // Undoes only a transaction of this call's own. A query of its own runs the ROLLBACK and
        // its result is not looked at, so the error thrown on is the first one.
        if (own)
            QSqlQuery(database()).exec(u"ROLLBACK"_s);
        throw;
    }
}

// Gives the columns in table order, with type, length and whether the engine fills them itself.
// Each engine reports the last point in another way, which is what most of the branches deal with.
QList<ColumnInfo> SqlConnection::columnInfo(const QString &table)
{
    QList<ColumnInfo> columns;
    switch (m_settings.engine) {
    case Engine::SQLite: {
        // An INTEGER PRIMARY KEY fills itself when left NULL, but only one declared AUTOINCREMENT
        // (what IDENTITY becomes) is the server's key; a plain integer key comes from the counter.
        QSqlQuery def = native(
            u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s,
            { table });
        const bool declaredAuto = def.next()
            && def.value(0).toString().contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive);
        def.finish();
        QSqlQuery q
            = native(u"SELECT name, type, pk FROM pragma_table_info(?, 'main')"_s, { table });
        int keys = 0;
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.typeName = q.value(1).toString();
            // SQLite keeps the type as it was declared, so the length is read out of the text:
            // VARCHAR(50) gives 50 and DECIMAL(18,2) gives 18. A type without parentheses leaves
            // the length as it was.
            const qsizetype open = c.typeName.indexOf(u'(');
            if (open > 0)
                c.length = c.typeName.mid(open + 1)
                               .section(u')', 0, 0)
                               .section(u',', 0, 0)
                               .trimmed()
                               .toInt();
            // Only a single INTEGER PRIMARY KEY is the row id, which SQLite fills itself.
            c.autoIncrement = declaredAuto && q.value(2).toInt() == 1
                && c.typeName.compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
            // pk is the column's place in the primary key, counted from 1, and 0 for a column
            // outside it.
            if (q.value(2).toInt() > 0)
                ++keys;
            columns << c;
        }
        // In a key of several columns none is the row id, so a mark set for the first of them is
        // taken back.
        if (keys > 1) {
            for (ColumnInfo &c : columns)
                c.autoIncrement = false;
        }
        break;
    }
    case Engine::PostgreSQL: {
        QSqlQuery q = native(
            u"SELECT column_name, data_type, character_maximum_length, is_identity, column_default "
            "FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
            "ORDER BY ordinal_position"_s,
            { databaseTarget(m_settings.database), table.toLower() });
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.typeName = q.value(1).toString();
            // A type without a character length is NULL in the catalog and becomes -1 here.
            c.length = q.isNull(2) ? -1 : q.value(2).toInt();
            // Two ways of declaring such a column count: an identity column, and a serial one,
            // which shows only by its default taken from a sequence.
            c.autoIncrement = q.value(3).toString() == u"YES"_s
                || q.value(4).toString().startsWith(u"nextval("_s);
            columns << c;
        }
        break;
    }
    case Engine::SqlServer: {
        QSqlQuery q = native(
            u"SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
            "COLUMNPROPERTY(OBJECT_ID(QUOTENAME(TABLE_NAME)), COLUMN_NAME, 'IsIdentity') "
            "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s,
            { table });
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.typeName = q.value(1).toString();
            c.length = q.isNull(2) ? -1 : q.value(2).toInt();
            c.autoIncrement = q.value(3).toInt() == 1;
            columns << c;
        }
        break;
    }
    }
    return columns;
}

void SqlConnection::widenTextColumn(const QString &table, const QString &column, int length)
{
    requirePlainName(table);
    requirePlainName(column);
    if (length <= 0)
        throw SqlError(u"Geçersiz alan uzunluğu: %1"_s.arg(length));
    // SQLite does not enforce the declared length of a text column, so there is nothing to widen.
    if (m_settings.engine == Engine::SQLite)
        return;
    ++catalogChangeCount();
    ColumnInfo info;
    bool found = false;
    // The present type is looked up first, because the ALTER has to name it again; only its length
    // is meant to change.
    for (const ColumnInfo &c : columnInfo(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) {
            info = c;
            found = true;
        }
    }
    if (!found)
        throw SqlError(u"Alan bulunamadı: %1.%2"_s.arg(table, column));
    if (m_settings.engine == Engine::PostgreSQL) {
        // The catalog calls fixed-length text "character"; the other types are written as VARCHAR.
        const QString type = info.typeName == u"character"_s ? u"CHAR"_s : u"VARCHAR"_s;
        native(u"ALTER TABLE %1 ALTER COLUMN %2 TYPE %3(%4)"_s
                   .arg(m_dialect.quoteName(table), m_dialect.quoteName(column), type)
                   .arg(length));
        return;
    }
    // The type name comes from the catalog but becomes part of the statement, so it is held to the
    // same rule as the other names.
    requirePlainName(info.typeName);
    runQuiet(u"ALTER TABLE [%1] ALTER COLUMN [%2] %3(%4) "_s.arg(table, column, info.typeName)
                 .arg(length),
        false);
}

QVariant SqlConnection::lastInsertedKey(const QString &table, const QString &column)
{
    QSqlQuery q;
    switch (m_settings.engine) {
    case Engine::SQLite:
        // The row id of the last insert on this connection, whatever its table: table and column
        // play no part here, so the call has to follow its INSERT directly.
        q = native(u"SELECT last_insert_rowid()"_s);
        break;
    case Engine::PostgreSQL: {
        // Kept prepared: a save that writes many rows asks for each one's key.
        static const QString sql = u"SELECT currval(pg_get_serial_sequence(?, ?))"_s;
        ensureOpen();
        // pg_get_serial_sequence reads its first argument as an identifier but takes the second as
        // it stands, hence quoting for the one and lower case for the other. currval fails if this
        // session has not yet drawn a number from that sequence.
        QSqlQuery &kept = execKept(sql, { m_dialect.quoteName(table), column.toLower() }, sql);
        const QVariant key = kept.next() ? kept.value(0) : QVariant();
        kept.finish();
        return key;
    }
    case Engine::SqlServer:
        // Like the SQLite call, this gives the session's last identity value without regard to the
        // table asked for.
        q = native(u"SELECT @@IDENTITY"_s);
        break;
    }
    return q.next() ? q.value(0) : QVariant();
}

// Batches run step by step reach procedures through here, and SPREADID2 is the one that has a
// counterpart. A missing argument reads as an empty text, so a call without a field starts a new
// counter at 1.
QVariant SqlConnection::callProcedure(const QString &name, const QVariantList &arguments)
{
    if (name.compare(u"SPREADID2"_s, Qt::CaseInsensitive) == 0)
        return allocateKey(arguments.value(0).toString(), arguments.value(1).toString());
    throw DialectError(u"EXEC "_s + name, name);
}

// Gives one entry per foreign key and not per column. The rows come sorted by constraint, one for
// each pair of columns, and a new id opens a new entry: a key over two columns gives two rows and
// one entry with two names in each list, in matching order.
QList<ForeignKeyRef> SqlConnection::referringTables(const QString &table)
{
    QList<ForeignKeyRef> refs;
    switch (m_settings.engine) {
    case Engine::SQLite: {
        // SQLite keeps foreign keys with the referring table only: every table's list is read.
        QSqlQuery tables
            = native(u"SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name"_s);
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &name : std::as_const(names)) {
            QSqlQuery q = native(u"SELECT id, \"table\", \"from\", \"to\" FROM "
                                 "pragma_foreign_key_list(?, 'main') ORDER BY id, seq"_s,
                { name });
            // SQLite numbers the foreign keys of each table from 0, so the last id starts again at
            // -1 for each table.
            int lastId = -1;
            while (q.next()) {
                if (q.value(1).toString().compare(table, Qt::CaseInsensitive) != 0)
                    continue;
                if (q.value(0).toInt() != lastId) {
                    refs << ForeignKeyRef { name, {}, {} };
                    lastId = q.value(0).toInt();
                }
                refs.last().columns << q.value(2).toString();
                // A reference declared without column names leaves this column NULL, and an empty
                // name is then stored.
                refs.last().referencedColumns << q.value(3).toString();
            }
        }
        break;
    }
    case Engine::PostgreSQL: {
        // unnest walks the two column arrays of the constraint side by side, so each row pairs a
        // column with the one it refers to; the ordinal keeps the pairs in the order of the key.
        QSqlQuery q = native(
            u"SELECT c.oid, cl.relname, a.attname, af.attname FROM pg_constraint c "
            "JOIN pg_class cl ON cl.oid = c.conrelid "
            "JOIN pg_class rf ON rf.oid = c.confrelid "
            "JOIN pg_namespace n ON n.oid = rf.relnamespace "
            "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(col, fcol, ord) "
            "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.col "
            "JOIN pg_attribute af ON af.attrelid = c.confrelid AND af.attnum = k.fcol "
            "WHERE c.contype = 'f' AND n.nspname = ? AND rf.relname = ? "
            "ORDER BY cl.relname, c.oid, k.ord"_s,
            { pgSchema({}), table.toLower() });
        QVariant lastOid;
        while (q.next()) {
            // lastOid starts out invalid and so differs from any real id: the first row opens an
            // entry before last() is used.
            if (q.value(0) != lastOid) {
                refs << ForeignKeyRef { q.value(1).toString(), {}, {} };
                lastOid = q.value(0);
            }
            refs.last().columns << q.value(2).toString();
            refs.last().referencedColumns << q.value(3).toString();
        }
        break;
    }
    case Engine::SqlServer: {
        QSqlQuery q = native(
            u"SELECT fk.object_id, OBJECT_NAME(fk.parent_object_id), "
            "COL_NAME(fkc.parent_object_id, fkc.parent_column_id), "
            "COL_NAME(fkc.referenced_object_id, fkc.referenced_column_id) "
            "FROM sys.foreign_keys fk JOIN sys.foreign_key_columns fkc "
            "ON fkc.constraint_object_id = fk.object_id "
            "WHERE fk.referenced_object_id = OBJECT_ID(?) "
            "ORDER BY OBJECT_NAME(fk.parent_object_id), fk.object_id, fkc.constraint_column_id"_s,
            { table });
        QVariant lastId;
        while (q.next()) {
            // Works as for PostgreSQL: the sort by constraint and column number keeps the rows of
            // one key together and in order.
            if (q.value(0) != lastId) {
                refs << ForeignKeyRef { q.value(1).toString(), {}, {} };
                lastId = q.value(0);
            }
            refs.last().columns << q.value(2).toString();
            refs.last().referencedColumns << q.value(3).toString();
        }
        break;
    }
    }
    return refs;
}

// Judges by the native code that fail stored, compared as text because SqlError keeps it so. The
// engine is not asked: each of the three codes counts on any connection, and an error without a
// native code does not.
bool SqlConnection::isReferenceViolation(const SqlError &error)
{
    const QString code = error.nativeCode().trimmed();
    return code == u"787"_s || code == u"23503"_s || code == u"547"_s;
}

} // namespace vp::sql
