// The loading and wait forms, the server objects kept once per version, the daily backup of a
// local database file and the prompts that guard sensitive operations.
#include "core/loadingstate.h"
#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QtEndian>

#include <sqlite3.h>
#include <utility>

using namespace Qt::StringLiterals;
using vp::sql::Engine;
using vp::sql::SqlConnection;

namespace {

// Untranslated text shared by both password prompts. Each passes it through TranslateText when it
// is shown, so the constant serves as the translation key too.
const QString noRight = u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s;

// Builds the setting key that marks one version of one object as created: LOGLISTESI with version
// 3 gives "LOGLISTESI 3 Olusturuldu". A new version gives a key not yet set, and that alone causes
// the object to be built again.
QString versionKey(const QString &name, const QString &version)
{
    return name + u' ' + version + u" Olusturuldu"_s;
}

/// Copies the open database of `source` into `targetFile` page by page with SQLite's backup
/// API, which sees one consistent state of a live database. Throws with the engine's text.
void backupSqlite(SqlConnection &source, const QString &targetFile)
{
    // The driver has a native handle only while the connection is open.
    source.ensureOpen();
    const QVariant handle = source.database().driver()->handle();
    // The variant's type name is checked before the cast below, since another engine's driver
    // would hand out a different kind of handle.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("no SQLite connection");
    // The variant stores the pointer itself, so its data is a pointer to that pointer. The
    // connection keeps ownership of this handle and it is not closed here, unlike `to`.
    sqlite3 *from = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3 *to = nullptr;
    const QByteArray path = QFile::encodeName(targetFile);
    int rc = sqlite3_open_v2(
        path.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
        if (backup) {
            // Another workstation's write lock is waited for a while, never for ever.
            int waits = 0;
            // Each step copies up to 256 pages. The wait count covers the whole copy and is not
            // reset by progress: 249 pauses of 20 ms, about 5 seconds, and the 250th busy answer
            // leaves the loop with rc still set to the lock error.
            do {
                rc = sqlite3_backup_step(backup, 256);
                if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 250)
                    sqlite3_sleep(20);
                else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    break;
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            // This must come before sqlite3_close, which refuses a connection with an unfinished
            // backup. Its own result is ignored because rc still holds the last step's code, and
            // only SQLITE_DONE means that every page was copied.
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
        } else {
            // A failed init leaves its error on the destination connection. The text is copied now
            // because it belongs to that handle, which is closed before the throw.
            error = QString::fromUtf8(sqlite3_errmsg(to));
        }
    } else {
        error = to ? QString::fromUtf8(sqlite3_errmsg(to)) : u"out of memory"_s;
    }
    // A failed open can still return a handle that has to be released, and closing a null one does
    // nothing.
    sqlite3_close(to);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

} // namespace

void TFSDM::ShowLoadingForm(const QString &message, bool nested)
{
    vp::loadingController().show(TranslateText(message), nested);
}

void TFSDM::HideLoadingForm() { vp::loadingController().hide(); }

void TFSDM::ShowWaitForm(const QString &message) { m_ui.showWaitForm(TranslateText(message)); }

// The text is passed on as given, while ShowWaitForm translates its message first.
void TFSDM::SetWaitFormText(const QString &message) { m_ui.setWaitFormText(message); }

// Goes further than closing the wait form: through EndWaitCursor it also resets the cursor and
// hides the loading form.
void TFSDM::HideWaitForm()
{
    m_ui.hideWaitForm();
    EndWaitCursor();
}

void TFSDM::BeginWaitCursor() { m_ui.setSqlWaitCursor(true); }

void TFSDM::EndWaitCursor()
{
    m_ui.setSqlWaitCursor(false);
    HideLoadingForm();
}

// Shared by the three RecreateDb routines. True means the object was created in this call; false
// covers a kind the engine is not given, a version already marked and a failed create, so callers
// can't tell these apart.
bool TFSDM::recreateObject(const QString &kind, const QString &version, const QString &name,
    const QString &body, SqlConnection *connection, bool dropFirst, bool alwaysReport)
{
    SqlConnection &c = connection ? *connection : DB;
    const Engine engine = c.settings().engine;
    const bool isView = kind == u"VIEW"_s;
    // Functions and procedures are made on SQL Server only. Other engines get views, and no mark
    // is written for what is passed over here.
    if (!isView && engine != Engine::SqlServer)
        return false;
    // The mark is read through this module's settings, not through `connection`. An object made on
    // several connections therefore needs the connection in its version text, as
    // recreateKeyProcedure does.
    if (ReadConfigValue(u"Guncelleme"_s, versionKey(name, version), u"0"_s) != u"0"_s)
        return false;

    // The leading line breaks keep this note out of a line comment that might end the body.
    const QString trailer = u"\r\n\r\n/* Ver No:"_s + version
        + (kind == u"PROCEDURE"_s ? u" Created by "_s : u"  Created by "_s) + DB.eUserCode
        + u" at "_s + QDateTime::currentDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s) + u" */"_s;
    const QString text = body + trailer;
    ShowWaitForm(name + u" is being created..."_s);

    QString drop;
    QString create;
    if (engine == Engine::SqlServer) {
        if (isView) {
            drop = u"IF  EXISTS (SELECT * FROM sys.views WHERE object_id = OBJECT_ID(N"_s
                + SqlQuote(name) + u")) \r DROP VIEW "_s + name;
            create = u" CREATE VIEW "_s + name + u" AS \r\n"_s + text;
        } else if (kind == u"FUNCTION"_s) {
            // dropFirst matters for functions and procedures. The view branches ignore it and look
            // for an existing view themselves.
            if (dropFirst)
                drop = u" IF (SELECT COUNT(*) FROM SYSOBJECTS WHERE name="_s + SqlQuote(name)
                    + u")=1 \r DROP FUNCTION "_s + name;
            create = u" CREATE FUNCTION "_s + name + u" \r\n"_s + text;
        } else {
            if (dropFirst)
                drop = u" DROP PROCEDURE [dbo].["_s + name + u']';
            create = u" CREATE  PROCEDURE [dbo].["_s + name + u"]  \r\n"_s + text;
        }
    } else {
        if (c.viewExists(name))
            drop = u"DROP VIEW "_s + name;
        create = u"CREATE VIEW "_s + name + u" AS \r\n"_s + text;
    }
    // The drop runs as a statement of its own and its result is not used; the create below decides
    // the outcome.
    if (!drop.isEmpty())
        RunSql(drop, &c);
    const bool report = alwaysReport
        || ReadComputerConfigValue(
               u"Database Islemleri"_s, u"Teknik Hata Mesajlarini Uyar"_s, u"0"_s)
            == u"1"_s;
    // The wait form closes when the object is made, also when the error routine stops the
    // operation; the function routine ends the wait cursor with it.
    const auto hideAtEnd = qScopeGuard([this, function = kind == u"FUNCTION"_s] {
        if (function)
            HideWaitForm();
        else
            m_ui.hideWaitForm();
    });
    // Both the alwaysReport argument and the computer's setting lead to RunSqlWithTimeout;
    // otherwise RunSql is used.
    const bool created = report ? RunSqlWithTimeout(create, &c) : RunSql(create, &c);
    // Marked only after success, so a failed create is tried again at the next call.
    if (created)
        WriteConfigValue(u"Guncelleme"_s, versionKey(name, version), u"1"_s);
    return created;
}

bool TFSDM::RecreateDbView(const QString &version, const QString &name, const QString &body,
    SqlConnection *connection, bool alwaysReport)
{
    return recreateObject(u"VIEW"_s, version, name, body, connection, true, alwaysReport);
}

bool TFSDM::RecreateDbFunction(const QString &version, const QString &name, const QString &body,
    SqlConnection *connection, bool dropFirst, bool alwaysReport)
{
    return recreateObject(u"FUNCTION"_s, version, name, body, connection, dropFirst, alwaysReport);
}

bool TFSDM::RecreateDbProcedure(const QString &version, const QString &name, const QString &body,
    SqlConnection *connection, bool dropFirst, bool alwaysReport)
{
    return recreateObject(u"PROCEDURE"_s, version, name, body, connection, dropFirst, alwaysReport);
}

bool TFSDM::recreateKeyProcedure(TCorvanaDB &connection)
{
    // The connection layer's text carries its own header; the routine writes the Part's header.
    const QString full = SqlConnection::keyProcedureSql();
    const QString head = u"[SPREADID2]"_s;
    const qsizetype at = full.indexOf(head);
    // Keeps what follows the procedure's name, because recreateObject puts its own CREATE
    // PROCEDURE line in front. If the name is not found, the whole text is passed on.
    const QString body = at < 0 ? full : full.mid(at + head.size());
    return RecreateDbProcedure(
        u"2 "_s + connection.name(), u"SPREADID2"_s, body.trimmed(), &connection, true, false);
}

bool TFSDM::recreateLogListView()
{
    // Raise the version whenever this SELECT changes, or databases already marked keep the old
    // view.
    return RecreateDbView(u"3"_s, u"LOGLISTESI"_s,
        u" SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,ISLEM,[TABLE] AS TABLOADI,ICERIK1,KAYITNO,DEGISIKLIK FROM [LOG] WITH(NOLOCK) "_s);
}

// Gives one folder per weekday, so a backup is replaced a week later. On a Wednesday, `D:\Yedek`
// becomes `D:/Yedek/Cars/`: dayOfWeek is 3 and index 2 is taken.
QString TFSDM::autoBackupFolder(const QString &baseFolder, const QDate &day)
{
    static const QStringList names
        = { u"Pzt"_s, u"Sali"_s, u"Cars"_s, u"Pers"_s, u"Cuma"_s, u"Cmts"_s, u"Pazar"_s };
    QString base = QString(baseFolder).replace(u'\\', u'/');
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + names.value(day.dayOfWeek() - 1) + u'/';
}

// Returns true only when a new backup is in place. Declined, switched off, already made today and
// failed all give false, with a message for the failures caught below.
bool TFSDM::AutoBackup()
{
    const vp::sql::DriverSettings &settings = DB.settings();
    if (settings.engine != Engine::SQLite || !settings.localFile)
        return false;
    if (ReadConfigValue(u"Yedekleme"_s, u"Otomatik Yedekleme Aktif"_s, u"1"_s) == u"0"_s)
        return false;
    const QString defaultBase = QDir(vp::dataFolder()).filePath(u"Yedek"_s) + u'/';
    const QString base
        = ReadConfigValue(u"Yedekleme"_s, u"Otomatik Yedekleme Dizini"_s, defaultBase);
    const QString folder = autoBackupFolder(base, QDate::currentDate());
    const QString source = settings.path;
    const QString target = folder + QFileInfo(source).fileName();

    QFileInfo existing(target);
    // A file from an earlier week may be replaced, but one dated today ends the routine before the
    // user is asked. A target that can't be opened for reading ends it too.
    if (existing.exists()) {
        QFile probe(target);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
        if (existing.lastModified().date() == QDate::currentDate())
            return false;
    }
    if (!m_ui.confirm(TranslateText(u"Bu Gün Yedek Alınması Gerekiyor; Onaylıyor musunuz ?"_s)))
        return false;

    BeginWaitCursor();
    bool written = false;
    try {
        if (!QDir().mkpath(folder))
            throw vp::FileError(folder);
        // Written beside the target first, so that a failed backup keeps the last good one.
        const QString partial = target + u".part"_s;
        QFile::remove(partial);
        backupSqlite(DB, partial);
        // The old backup is removed only once the new copy is complete, since QFile::rename does
        // not overwrite an existing file.
        if (QFile::exists(target) && !QFile::remove(target))
            throw vp::FileError(target);
        if (!QFile::rename(partial, target))
            throw vp::FileError(target);
        written = true;
    } catch (const vp::FileError &e) {
        ShowInfoMessage(e.message());
    } catch (const std::exception &e) {
        ShowInfoMessage(QString::fromUtf8(e.what()));
    }
    // Clears a partial file left by a failure; after a successful rename there is none.
    QFile::remove(target + u".part"_s);
    EndWaitCursor();
    return written;
}

bool TFSDM::AskOperationPassword(const QString &operationTitle, const QString &defaultPassword)
{
    return AskOperationPassword(u"Sistem"_s, operationTitle, operationTitle, defaultPassword);
}

// An empty password setting means that the operation is not guarded: the result is true and no
// prompt appears. Cancelling and a wrong entry both show the no-right message and give false.
bool TFSDM::AskOperationPassword(const QString &section, const QString &key, const QString &prompt,
    const QString &defaultPassword)
{
    // An operation's title need not read like a password, so the settings trace is held off.
    const bool trace = std::exchange(m_traceConfigValues, false);
    QString password;
    try {
        password = ReadConfigValue(section, key, defaultPassword);
    } catch (...) {
        // The trace flag belongs to the whole module, so it is put back on the failing path as
        // well.
        m_traceConfigValues = trace;
        throw;
    }
    m_traceConfigValues = trace;
    if (password.isEmpty())
        return true;
    QString typed;
    const QString caption = TranslateText(prompt) + TranslateText(u" Giriniz"_s);
    if (m_ui.askPassword(caption, typed) && typed == password)
        return true;
    m_ui.showMessage(vp::MessageKind::Information, TranslateText(noRight));
    return false;
}

bool TFSDM::AskSystemPassword()
{
    const QString password = ReadConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, QString());
    QString typed;
    if (m_ui.askPassword(u"Please Enter System Password"_s, typed) && typed == password)
        return true;
    m_ui.showMessage(vp::MessageKind::Information, TranslateText(noRight));
    return false;
}

// Takes the first four bytes of the HMAC over the challenge's decimal digits as a big-endian
// number, modulo 1000000. Leading zeros are lost: a remainder of 1234 is returned as "1234". An
// empty key gives an empty string.
QString TFSDM::serviceCodeResponse(const QString &key, quint32 challenge)
{
    if (key.isEmpty())
        return {};
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::number(challenge), key.toUtf8(), QCryptographicHash::Sha256);
    return QString::number(qFromBigEndian<quint32>(mac.constData()) % 1000000u);
}

bool TFSDM::AskServiceCode()
{
    const QString key = ReadConfigValue(u"Sistem"_s, u"Servis Kodu Anahtari"_s, QString());
    // The upper bound is exclusive, so the challenge has six digits, from 100000 to 999999.
    const quint32 challenge = QRandomGenerator::global()->bounded(100000u, 1000000u);
    QString typed;
    const QString label = TranslateText(u"Güvenlik Kodu"_s) + u" : "_s + QString::number(challenge);
    if (!m_ui.askText(TranslateText(u"Karşı Kodu Giriniz"_s), label, typed))
        return false;
    bool numeric = false;
    typed.trimmed().toULongLong(&numeric);
    if (!numeric)
        return false;
    const QString expected = serviceCodeResponse(key, challenge);
    // The entry is turned into a number and back to match the form of the expected code, so
    // "001234" equals "1234". An empty expected code, from an unset key, is refused.
    return !expected.isEmpty() && QString::number(typed.trimmed().toULongLong()) == expected;
}
