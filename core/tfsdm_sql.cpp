// The shared SQL routines of the data module: execution on the work datasets and connections,
// scalar lookups, literals, list filters and pickers, and the error routine.
#include "core/errorlog.h"
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/sql/sqldialect.h"
#include "platform/sql/sqlsecrets.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;
using vp::sql::SqlError;

namespace {

constexpr int ConnectionRoutineTimeout = 3000;

/// The SQL-wait cursor for the life of a routine, restored after an error too.
class WaitCursor
{
public:
    explicit WaitCursor(vp::UserInteraction &ui)
        : m_ui(ui)
    {
        m_ui.setSqlWaitCursor(true);
    }
    ~WaitCursor() { m_ui.setSqlWaitCursor(false); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    vp::UserInteraction &m_ui;
};

/// A command time-out for the life of a routine; the connection's own one comes back after it.
class TimeoutScope
{
public:
    TimeoutScope(SqlConnection &connection, int seconds, bool apply = true)
        : m_connection(connection)
        , m_previous(connection.commandTimeout())
        , m_applied(apply && seconds > 0)
    {
        // Zero or negative seconds leave the connection's time-out alone, as RunSqlInQ6 needs;
        // m_applied then keeps the destructor from touching it as well.
        if (m_applied)
            m_connection.setCommandTimeout(seconds);
    }
    ~TimeoutScope()
    {
        if (m_applied)
            m_connection.setCommandTimeout(m_previous);
    }
    TimeoutScope(const TimeoutScope &) = delete;
    TimeoutScope &operator=(const TimeoutScope &) = delete;

private:
    SqlConnection &m_connection;
    int m_previous;
    bool m_applied;
};

/// Runs a database step; the error text when it failed (a statement the dialect cannot
/// translate counts as a failed statement).
template <typename Step> std::optional<QString> failureOf(Step &&step)
{
    try {
        step();
        return std::nullopt;
    } catch (const SqlError &e) {
        return e.message();
    }
}

/// A broken connection, not a failed statement: the connection-failure text of the Turkish
/// drivers, the SQL connection class (SQLSTATE 08), or a connection that no longer answers a
/// trivial query. Inside a transaction the answer is no: the caller's transaction guard must
/// find its connection as it left it.
bool isConnectionFailure(SqlConnection &connection, const QString &message)
{
    if (message.contains(u"Bağlantı "_s))
        return true;
    QSqlDatabase db = connection.database();
    if (!db.isOpen())
        return true;
    if (connection.inTransaction())
        return false;
    if (db.lastError().nativeErrorCode().startsWith(u"08"_s))
        return true;
    QSqlQuery probe(db);
    return !probe.exec(u"SELECT 1"_s);
}

QString firstWord(const QString &row)
{
    const qsizetype blank = row.indexOf(u' ');
    return blank < 0 ? row : row.left(blank);
}

/// A value-list code: the text up to and including its first blank.
QString valueCode(const QString &row)
{
    const qsizetype blank = row.indexOf(u' ');
    return blank < 0 ? row : row.left(blank + 1);
}

QString withoutBlanks(QString text)
{
    text.remove(u' ');
    return text;
}

QStringList firstColumn(TDDSet &set)
{
    QStringList rows;
    if (!set.isActive() || set.fieldCount() == 0)
        return rows;
    rows.reserve(set.recordCount());
    for (int r = 0; r < set.recordCount(); ++r)
        rows << set.valueAt(r, 0).toString();
    return rows;
}

} // namespace

// Looks for SELECT in capitals at the first, second or third character, so two leading blanks are
// let through but three are not. RunSql executes a text that fails this test, "select 1" included,
// as a statement and opens no dataset.
bool TFSDM::isQueryText(const QString &text)
{
    for (int at = 0; at < 3; ++at) {
        if (QStringView(text).mid(at).startsWith(u"SELECT"))
            return true;
    }
    return false;
}

// Hands the caller an open dataset that it owns; a null connection means DB. SqlError goes to the
// caller instead of becoming a message, and the old time-out comes back either way.
std::unique_ptr<TDDSet> TFSDM::OpenQueryOnConnection(const QString &text, SqlConnection *connection)
{
    SqlConnection &c = connection ? *connection : DB;
    c.ensureOpen();
    TimeoutScope timeout(c, ConnectionRoutineTimeout);
    auto set = std::make_unique<TDDSet>(nullptr, this);
    set->setConnection(&c);
    set->setCommandText(text);
    set->open();
    return set;
}

int TFSDM::ExecSqlOnConnection(const QString &text, SqlConnection *connection)
{
    SqlConnection &c = connection ? *connection : DB;
    c.ensureOpen();
    TimeoutScope timeout(c, ConnectionRoutineTimeout);
    return c.execute(text);
}

// Gives seconds, and 300 whenever the setting is no positive whole number: " 600 " gives 600,
// while "abc", "0" and the empty answer of a failed read give 300.
int TFSDM::queryTimeoutSetting()
{
    bool ok = false;
    const int seconds
        = ReadConfigValue(u"Raporlar"_s, u"Zaman Asimi Suresi"_s, u"300"_s).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 300;
}

// Returns no value on success and the error text on failure, so callers test !error for success.
// The set is closed first because its connection and text are about to change.
std::optional<QString> TFSDM::openOn(TDDSet &set, const QString &text, SqlConnection *connection)
{
    set.close();
    set.setConnection(connection);
    set.setCommandText(text);
    return failureOf([&] { set.open(); });
}

// Runs a query into q, which stays open for the caller, or executes another statement. Reported
// errors go through HandleErrorMessage, which throws while error messages are switched on, so
// false comes back only when they are off or when a query found its connection broken.
bool TFSDM::RunSqlWithTimeout(const QString &text, SqlConnection *connection)
{
    WaitCursor cursor(m_ui);
    SqlConnection &c = connection ? *connection : DB;
    TimeoutScope timeout(c, queryTimeoutSetting(), !Settings.DatabaseName.isEmpty());
    q.close();
    if (isQueryText(text)) {
        const auto error = openOn(q, text, connection);
        if (!error)
            return true;
        if (isConnectionFailure(c, *error))
            c.close();
        else
            HandleErrorMessage(TranslateText(u"Query Calismadi"_s) + u" : "_s + *error);
        return false;
    }
    const auto error = failureOf([&] { c.execute(text); });
    if (error)
        HandleErrorMessage(*error + u' ' + vp::sql::maskSecrets(text));
    return !error;
}

bool TFSDM::OpenLookupQuery(const QString &text, SqlConnection *connection)
{
    WaitCursor cursor(m_ui);
    qL.close();
    // The test uses a trimmed, upper-cased copy, so leading blanks and small letters still count
    // as a query, unlike in RunSql; the text that runs is the original.
    if (isQueryText(text.trimmed().toUpper())) {
        const auto error = openOn(qL, text, connection);
        if (!error)
            return true;
        SqlConnection &c = connection ? *connection : DB;
        if (isConnectionFailure(c, *error))
            DB.close();
        else
            HandleErrorMessage(TranslateText(u"Query Calismadi"_s) + u" : "_s + *error);
        HandleErrorMessage(*error);
        return false;
    }
    SqlConnection &c = connection ? *connection : DB;
    const auto error = failureOf([&] { c.execute(text); });
    if (error)
        HandleErrorMessage(*error + u' ' + vp::sql::maskSecrets(text));
    return !error;
}

// The quiet way to run a text: a failed query gives just false, and a failed statement goes to the
// SQL trace with its secrets masked. Neither failure shows a message or aborts.
bool TFSDM::RunSql(const QString &text, SqlConnection *connection)
{
    WaitCursor cursor(m_ui);
    q.close();
    if (isQueryText(text))
        return !openOn(q, text, connection);
    SqlConnection &c = connection ? *connection : DB;
    const auto error = failureOf([&] { c.execute(text); });
    if (error)
        AddSqlTrace(u"***********************          Hata : "_s + *error + u'\r'
            + vp::sql::maskSecrets(text));
    return !error;
}

// True means that the query ran and found rows; an empty result gives false just as a failure
// does.
bool TFSDM::reportQuery(TDDSet &set, const QString &text, SqlConnection *connection)
{
    WaitCursor cursor(m_ui);
    const auto error = openOn(set, text, connection);
    if (!error)
        return !set.isEmpty();
    if (isConnectionFailure(connection ? *connection : DB, *error))
        DB.close();
    else
        HandleErrorMessage(TranslateText(u"Query Calismadi"_s) + u" : "_s + *error);
    return false;
}

bool TFSDM::OpenReportQueryOn(const QString &text, SqlConnection *connection)
{
    return reportQuery(qRapor, text, connection);
}

bool TFSDM::OpenReportDateQuery(const QString &text)
{
    return reportQuery(qRaporTarih, text, nullptr);
}

// Creates the dataset when the caller's pointer is null and hands it back through the reference,
// so a later call can reuse it. The result tells whether rows were found.
bool TFSDM::OpenSqlDataSet(TDDSet *&dataSet, const QString &text, SqlConnection *connection)
{
    WaitCursor cursor(m_ui);
    if (!dataSet)
        dataSet = new TDDSet(this, this);
    // A given connection wins; otherwise the set keeps the one it has, and DB serves a set that
    // has none.
    if (connection || !dataSet->connection())
        dataSet->setConnection(connection ? connection : &DB);
    SqlConnection *c = dataSet->connection();
    TimeoutScope timeout(*c, queryTimeoutSetting());
    dataSet->close();
    dataSet->setCommandText(text);
    const auto error = failureOf([&] { dataSet->open(); });
    if (!error)
        return !dataSet->isEmpty();
    // Only a broken connection is closed: closing a working one would end a transaction that
    // the caller still holds open.
    if (isConnectionFailure(*c, *error))
        c->close();
    HandleErrorMessage(*error);
    return false;
}

// Works on qRapor like OpenReportQueryOn, but a failure only sets the status text, so the caller
// gets false and no abort.
bool TFSDM::OpenReportQuery(const QString &text)
{
    WaitCursor cursor(m_ui);
    const auto error = openOn(qRapor, text, nullptr);
    if (!error)
        return !qRapor.isEmpty();
    m_ui.setStatusText(*error);
    return false;
}

// A failed query shows a message and returns false; a failed statement throws SqlError to the
// caller, since nothing catches it here.
bool TFSDM::runSqlInWorkSet(TDDSet &set, const QString &text, bool withTimeout)
{
    WaitCursor cursor(m_ui);
    TimeoutScope timeout(DB, withTimeout ? queryTimeoutSetting() : 0);
    set.close();
    if (isQueryText(text)) {
        const auto error = openOn(set, text, nullptr);
        if (error)
            ShowInfoMessage(TranslateText(u"Query Calismadi"_s) + u" : "_s + *error);
        return !error;
    }
    DB.execute(text);
    return true;
}

bool TFSDM::RunSqlInQ2(const QString &text) { return runSqlInWorkSet(q2, text, true); }
bool TFSDM::RunSqlInQ3(const QString &text) { return runSqlInWorkSet(q3, text, true); }
bool TFSDM::RunSqlInQ6(const QString &text) { return runSqlInWorkSet(q6, text, false); }

// There are three outcomes: no value when the query failed, with the text in error; a null
// QVariant when there is no row; otherwise the first column of the first row, taken before qL is
// closed.
std::optional<QVariant> TFSDM::lookupValue(
    const QString &text, SqlConnection *connection, QString *error)
{
    WaitCursor cursor(m_ui);
    const auto failure = openOn(qL, text, connection);
    std::optional<QVariant> value;
    if (failure) {
        if (error)
            *error = *failure;
    } else {
        value = qL.isEmpty() || qL.fieldCount() == 0 ? QVariant() : qL.valueAt(0, 0);
    }
    qL.close();
    return value;
}

// No row and a NULL both give an empty string; a failure is reported with the database name and
// the statement.
QString TFSDM::SqlScalarStr(const QString &text, SqlConnection *connection)
{
    QString error;
    const auto value = lookupValue(text, connection, &error);
    if (value)
        return value->toString();
    const auto *db = dynamic_cast<const TCorvanaDB *>(connection ? connection : &DB);
    const QString database
        = db ? ConnectionDatabaseName(*db) : (connection ? connection : &DB)->settings().database;
    HandleErrorMessage(u"DB : "_s + database + u" SQLLookup: "_s + text + u' ' + error);
    return {};
}

// The result is an invalid QDateTime for no row, a NULL or text that fits neither format, and for
// a failure that did not abort. A plain date becomes the start of its day.
QDateTime TFSDM::SqlScalarDate(const QString &text, SqlConnection *connection)
{
    QString error;
    const auto value = lookupValue(text, connection, &error);
    if (!value) {
        HandleErrorMessage(u"SQLLookup: "_s + text + u' ' + error);
        return {};
    }
    if (value->isNull())
        return {};
    if (value->typeId() == QMetaType::QDateTime)
        return value->toDateTime();
    if (value->typeId() == QMetaType::QDate)
        return value->toDate().startOfDay();
    // SQLite keeps date-times as ISO text.
    QDateTime parsed = QDateTime::fromString(value->toString(), Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value->toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    return parsed;
}

// Shows a failure but does not abort, and returns 0 then as for no row or NULL, so the result
// alone does not tell these apart. SqlScalarInt keeps the same rules.
double TFSDM::SqlScalarFloat(const QString &text)
{
    QString error;
    const auto value = lookupValue(text, nullptr, &error);
    if (!value) {
        ShowInfoMessage(error);
        return 0;
    }
    return value->isNull() ? 0 : value->toDouble();
}

int TFSDM::SqlScalarInt(const QString &text)
{
    QString error;
    const auto value = lookupValue(text, nullptr, &error);
    if (!value) {
        ShowInfoMessage(error);
        return 0;
    }
    return value->isNull() ? 0 : value->toInt();
}

// The sum 0.1 + 0.2, held as 0.30000000000000004, comes out as 0.3. From 1e15 upwards the text
// takes exponent form.
QString TFSDM::FloatToSqlStr(double value)
{
    // 15 significant digits, so that the rounding noise of a sum does not reach the SQL text.
    QString text = QString::number(value, 'g', 15);
    text.replace(u',', u'.');
    return text;
}

QString TFSDM::SqlDateTimeLiteral(const QDateTime &value) const
{
    // 5 March 2024, 14:30 becomes #03/05/2024 14:30:00# here and '03.05.2024 14:30:00' on SQL
    // Server, month first in both. Other engines get their dialect's literal.
    if (!Settings.SqlServerMode) {
        QString text = value.toString(u"MM/dd/yyyy HH:mm:ss"_s);
        text.replace(u'.', u'/');
        return u'#' + text + u'#';
    }
    if (DB.dialect().engine() == vp::sql::Engine::SqlServer)
        return u'\'' + value.toString(u"MM.dd.yyyy HH:mm:ss"_s) + u'\'';
    return DB.dialect().dateTimeLiteral(value);
}

// Turns ",01,02," into a SUBEID condition with IN ('01','02'). A blank list or a lone comma gives
// 1=1, which lets every branch through. One comma at most is taken from each end.
QString TFSDM::BranchCodeListFilter(const QString &codes)
{
    QString list = codes;
    if (list.trimmed().isEmpty())
        return u" 1=1 "_s;
    if (list.startsWith(u','))
        list.remove(0, 1);
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return u" 1=1 "_s;
    QStringList quoted;
    for (const QString &code : list.split(u','))
        quoted << SqlQuote(code);
    return u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ("_s + quoted.join(u',')
        + u") )) "_s;
}

// Serves a field that holds codes between commas, like ",A,B,". The words "A,B" on KOD give (KOD
// LIKE '%,A,%') OR (KOD LIKE '%,B,%') OR ISNULL(KOD,'')='', so rows with an empty field match too.
// The OR chain has no brackets around it; it needs them before it is joined with AND. Without
// words the result is empty text.
QString TFSDM::BuildLikeListFilter(const QString &words, const QString &fieldName)
{
    if (words.isEmpty())
        return {};
    QStringList terms;
    for (const QString &word : words.split(u',', Qt::SkipEmptyParts)) {
        // A wildcard in a word matches only itself; the ESCAPE clause is written only when
        // needed, so ordinary words give the plain condition.
        QString escaped = word;
        const bool wild = escaped.contains(u'%') || escaped.contains(u'_') || escaped.contains(u'[')
            || escaped.contains(u'\\');
        if (wild) {
            // The backslash goes first; later it would double the ones just added for the
            // wildcards. The word "a_b" becomes "a\_b".
            escaped.replace(u"\\"_s, u"\\\\"_s);
            escaped.replace(u"%"_s, u"\\%"_s);
            escaped.replace(u"_"_s, u"\\_"_s);
            escaped.replace(u"["_s, u"\\["_s);
        }
        terms << u'(' + fieldName + u" LIKE "_s + SqlQuote(u"%,"_s + escaped + u",%"_s)
                + (wild ? u" ESCAPE '\\'"_s : QString()) + u')';
    }
    if (terms.isEmpty())
        return {};
    return terms.join(u" OR "_s) + u" OR "_s + u" ISNULL("_s + fieldName + u",'')=''"_s;
}

// The list must have commas at both ends, as codeListOf writes it: with ",01,02," the row "01
// Merkez" is ticked, while "01,02" would match neither code.
QList<bool> TFSDM::codeListTicks(const QStringList &rows, const QString &list)
{
    QList<bool> ticks;
    ticks.reserve(rows.size());
    for (const QString &row : rows)
        ticks << list.contains(u',' + firstWord(row) + u',');
    return ticks;
}

// Without a ticked row the result is an empty string, not a lone comma. When the two lists differ
// in length, the surplus is ignored.
QString TFSDM::codeListOf(const QStringList &rows, const QList<bool> &ticks)
{
    QStringList codes;
    for (int i = 0; i < rows.size() && i < ticks.size(); ++i) {
        if (ticks[i])
            codes << firstWord(rows[i]);
    }
    return codes.isEmpty() ? QString() : u',' + codes.join(u',') + u',';
}

QList<bool> TFSDM::listValuesTicks(const QStringList &rows, const QString &list)
{
    // Blanks go from both sides of the comparison because listValuesOf keeps one after each code:
    // "01 ,02 ," is compared as ",01,02,". Only a missing first comma is added; the last must be
    // there.
    QString cleaned = withoutBlanks(list);
    if (!cleaned.startsWith(u','))
        cleaned.prepend(u',');
    QList<bool> ticks;
    ticks.reserve(rows.size());
    for (const QString &row : rows)
        ticks << cleaned.contains(u',' + withoutBlanks(valueCode(row)) + u',');
    return ticks;
}

// Keeps the blank after each code: ticked rows "01 Merkez" and "02 Liman" give "01 ,02 ,". Without
// ticks the result is a lone comma, where codeListOf gives an empty string.
QString TFSDM::listValuesOf(const QStringList &rows, const QList<bool> &ticks)
{
    QStringList codes;
    for (int i = 0; i < rows.size() && i < ticks.size(); ++i) {
        if (ticks[i])
            codes << valueCode(rows[i]);
    }
    return codes.join(u',') + u',';
}

// Offers the query's first column with the codes in list already ticked; cancelling returns list
// unchanged. The query runs in q, so rows the caller had open there are gone.
QString TFSDM::PickCodeList(const QString &text, const QString &list)
{
    RunSqlWithTimeout(text);
    const QStringList rows = firstColumn(q);
    QList<bool> ticks = codeListTicks(rows, list);
    if (!m_ui.pickFromList(rows, ticks))
        return list;
    return codeListOf(rows, ticks);
}

QString TFSDM::PickListValues(const QString &text, const QString &list)
{
    RunSqlWithTimeout(text);
    const QStringList rows = firstColumn(q);
    QList<bool> ticks = listValuesTicks(rows, list);
    if (!m_ui.pickFromList(rows, ticks))
        return list;
    return listValuesOf(rows, ticks);
}

QString TFSDM::FillBranchChoices(const QString &list)
{
    const QString allowed = vp::loginState().allowedBranchCodes;
    QString sql = u"SELECT SUBEKODU+' '+SUBEADI FROM SUBELER "_s;
    // The allowed codes need commas at both ends, as in ",01,02,", for each to be found; a blank
    // list allows every branch.
    if (!allowed.trimmed().isEmpty())
        sql += u"WHERE CHARINDEX(','+SUBEKODU+',', "_s + SqlQuote(allowed) + u")>0"_s;
    return PickCodeList(sql, list);
}

// With the rights check off the answer is yes. Otherwise the first row whose caption matches
// decides, yes only for SEC 1, and without such a row the user's level does. The query replaces
// what was open in qRapor.
bool TFSDM::HasPickRightForLoginUser(const QString &formCaption)
{
    if (!startup.rightsCheck)
        return true;
    // Rows are stored with the plain or the folded caption: both are compared folded, here and
    // in the rights of the forms, so the first row of either form counts.
    const QString sql = u"SELECT FORM, SEC FROM USERD WHERE KODU="_s
        + SqlQuote(vp::loginState().userCode) + u" ORDER BY USERDID"_s;
    const QString wanted = FoldTurkishLetters(formCaption).toUpper();
    if (OpenReportQueryOn(sql)) {
        for (int row = 0; row < qRapor.recordCount(); ++row)
            if (FoldTurkishLetters(qRapor.valueAt(row, 0).toString()).toUpper() == wanted)
                return qRapor.valueAt(row, 1).toInt() == 1;
    }
    return vp::loginState().rightLevel > 3;
}

QString TFSDM::MainDataSourceName() const
{
    const QString cs = DB.ConnectionString();
    const QString marker = u"Data Source="_s;
    const qsizetype at = cs.indexOf(marker);
    if (cs.isEmpty() || at < 0)
        return u"No Database Selected"_s;
    const qsizetype start = at + marker.size();
    // The name ends at the next semicolon: "Data Source=SRV1;User ID=x" gives SRV1.
    const qsizetype end = cs.indexOf(u';', start);
    return end < 0 ? QString() : cs.mid(start, end - start);
}

// ReadProgramConfigValue puts its own failures in the status text and does not come back here, so
// a dead database cannot make this call itself without end. While messages are shown, this ends in
// a thrown SilentAbort and the callers' code after it does not run.
void TFSDM::HandleErrorMessage(const QString &message)
{
    // Error texts carry statements: a secret in one is neither shown nor filed.
    const QString text = vp::sql::maskSecrets(message);
    // A setting that cannot be read (the database may be what failed) counts as its default,
    // so that the error is still shown rather than lost.
    auto on = [this](const QString &key) {
        const QString value = ReadConfigValue(u"Error Handling"_s, key, u"1"_s);
        return value.isEmpty() || value == u"1"_s;
    };
    if (on(u"Error Mesajlarini Goster"_s))
        AbortWithMessage(text);
    if (on(u"Error Mesajlarini Kaydet"_s))
        WriteErrorLog(text);
}

void TFSDM::WriteErrorLog(const QString &text)
{
    vp::writeErrorLogAt(
        vp::sql::maskSecrets(text), vp::loginState().userCode, QDateTime::currentDateTime());
}

// Does not return: SilentAbort is thrown once the message has been shown. An empty text gets a
// standard one.
void TFSDM::AbortWithMessage(const QString &text)
{
    m_ui.showMessage(vp::MessageKind::Error, text.isEmpty() ? u"Program Akışı Durduruldu"_s : text);
    throw vp::SilentAbort();
}

void TFSDM::ShowInfoMessage(const QString &text)
{
    m_ui.showMessage(vp::MessageKind::Information, text);
}

// The text comes back as it is without a lookup, while notTurkish is unset, or when the
// translation is blank.
QString TFSDM::TranslateText(const QString &text, bool message) const
{
    if (!m_translationLookup || !vp::loginState().notTurkish)
        return text;
    const QString translation = m_translationLookup(text, message);
    return translation.trimmed().isEmpty() ? text : translation;
}

// Translates before the arguments go in, so the lookup sees the fixed format and not a text that
// changes with the values.
QString TFSDM::TranslateFormat(const QString &format, const QVariantList &args, bool message) const
{
    return FormatWithArgs(TranslateText(format, message), args);
}

// The dialog works on copies, so cancelling leaves the caller's text and replaceAll as they were.
bool TFSDM::AskReplaceWord(
    const QString &caption, const QString &prompt, QString &text, bool &replaceAll)
{
    QString edited = text;
    bool all = replaceAll;
    if (!m_ui.askReplaceWord(caption, prompt, edited, all))
        return false;
    text = edited;
    replaceAll = all;
    return true;
}

// Fills an empty currency table with four codes. A command text with WHERE is skipped, since
// finding no rows there does not mean that the table is empty.
void TFSDM::currencyAfterOpen(TDDSet &set)
{
    if (set.CommandText().contains(u"WHERE"_s, Qt::CaseInsensitive) || !set.isEmpty())
        return;
    for (const QString &code : { u"TL"_s, u"USD"_s, u"EURO"_s, u"GBP"_s }) {
        set.append();
        set.fieldByName(u"KODU"_s).setValue(code);
        set.post();
    }
    set.first();
}
