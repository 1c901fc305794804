/*
 * Takes a user from the login form to a filled LoginState, the shared record that loginState()
 * returns. prepare() and beginShow() bring the USER table up to date and blank the former user,
 * companies() and languages() supply the choices, and check() leads one attempt through company,
 * user, password and rights. Refusals pass through stop(), which shows the message and names the
 * field to focus. A user without a password goes on to setFirstPassword(), which stores one and
 * runs check() again. Several table upgrades are guarded by marks in the configuration, so they
 * are not repeated at every login.
 */
#include "core/login.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "core/userpassword.h"
#include "platform/sql/adoconnectionstring.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

namespace vp {

namespace {

    const QString Sistem = u"Sistem"_s;
    const QString Yetki = u"Yetkilendirme"_s;
    const QString Guncelleme = u"Guncelleme"_s;

    // In SQL Server the N prefix makes the literal Unicode, so letters outside the database's code
    // page are compared intact.
    QString quotedN(const QString &text) { return u"N"_s + SqlQuote(text); }

    bool isOne(const QString &value) { return value == u"1"_s; }

    // A value of the record by column name, or an invalid variant when the table lacks the column.
    QVariant valueOf(const QSqlRecord &row, const QString &column)
    {
        const int at = row.indexOf(column);
        if (at >= 0)
            return row.value(at);
        for (int i = 0; i < row.count(); ++i)
            if (row.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
                return row.value(i);
        // Converted, this reads as 0 or as empty text, so callers treat a missing column like an
        // empty one.
        return {};
    }

    // Tells a missing column from a null one, a difference that is lost once the result of
    // valueOf() is converted.
    bool hasColumn(const QSqlRecord &row, const QString &column)
    {
        for (int i = 0; i < row.count(); ++i)
            if (row.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    bool isTrue(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return false;
        bool ok = false;
        // Numbers are tried first, so 0 and "0" are false and 2 is true. A bool becomes the text
        // "true", fails as a number and is left to toBool().
        const int n = v.toString().toInt(&ok);
        return ok ? n != 0 : v.toBool();
    }

    // The user code as a folder name: letters, digits, blanks, "-" and "_" only.
    QString folderSafe(const QString &code)
    {
        QString out;
        // Dots and slashes become "_" too, so "../x" turns into "___x" and the folder cannot leave
        // its parent.
        for (const QChar c : code.trimmed())
            out += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u' ') ? c : u'_';
        return out.isEmpty() ? u"_"_s : out;
    }

} // namespace

Login::Login(TFSDM &module, bool turkishSystem)
    : m_module(module)
    , m_turkish(turkishSystem)
{
}

bool Login::defaultTurkish() { return TFSDM::IsTurkishLocale(); }

QString Login::text(const char *turkish, const char *english) const
{
    return QString::fromUtf8(m_turkish ? turkish : english);
}

// Callers return this result directly. It undoes nothing, so a company switched earlier in check()
// stays switched.
LoginResult Login::stop(const QString &message, LoginField focus)
{
    m_module.ui().showMessage(MessageKind::Error, message);
    LoginResult r;
    r.outcome = LoginResult::Stopped;
    r.message = message;
    r.focus = focus;
    return r;
}

void Login::prepare()
{
    TFSDM &m = m_module;
    // The columns come before the UPDATE below, which names COKLUCALISMA and needs it to exist.
    if (m.Settings.SqlServerMode) {
        m.AddColumnOnce(u"USER"_s, u"DEPARTID"_s, u"INT"_s);
        m.AddColumnOnce(u"USER"_s, u"MUHONAY"_s, u"INT"_s);
        m.AddColumnOnce(u"USER"_s, u"USERGRUPID"_s, u"INT"_s);
        m.AddColumnOnce(u"USER"_s, u"COKLUCALISMA"_s, u"TINYINT"_s);
    }
    if (m.ReadConfigValue(Guncelleme, u"User Tablosu CokluCalisma"_s, u"0"_s) == u"0"_s) {
        // The mark is written only when the statement succeeded; a failed one is tried again next
        // time.
        if (m.RunSql(u"UPDATE [USER] SET COKLUCALISMA=1 WHERE COKLUCALISMA IS NULL"_s))
            m.WriteConfigValue(Guncelleme, u"User Tablosu CokluCalisma"_s, u"1"_s);
    }
    // Hashes do not fit the old fifteen characters.
    for (const vp::sql::ColumnInfo &c : m.DB.columnInfo(u"USER"_s))
        if (c.name.compare(u"SIFRESI"_s, Qt::CaseInsensitive) == 0 && c.length >= 0
            && c.length < userPasswordColumnWidth)
            m.DB.widenTextColumn(u"USER"_s, u"SIFRESI"_s, userPasswordColumnWidth);
    // lastUserCode is left alone, because beginShow() proposes it.
    LoginState &s = loginState();
    s.userCode.clear();
    s.rightsCode.clear();
}

QString Login::beginShow(const QString &currentCode)
{
    TFSDM &m = m_module;
    if (m.ReadConfigValue(Guncelleme, u"User Tablosu 5Guncellendi"_s, u"0"_s) == u"0"_s) {
        if (m.Settings.SqlServerMode) {
            m.AddColumnOnce(u"USER"_s, u"USERID"_s, u"int NOT NULL IDENTITY (1, 1)"_s);
            m.AddColumnOnce(u"USER"_s, u"KVS"_s, u"tinyint"_s);
        } else {
            // Each entry is a name with its type; section() cuts out the name for the test, "KVS"
            // from "KVS SMALLINT".
            for (const QString &column : { u"MUHONAY INT"_s, u"KVS SMALLINT"_s })
                if (!m.ColumnExists(u"USER"_s, column.section(u' ', 0, 0)))
                    m.RunSql(u"ALTER TABLE [USER] ADD COLUMN "_s + column + u' ');
        }
        // Only null flags become 1: users from before the columns keep their entry, and a stored 0
        // remains a refusal.
        for (const QString &column : { u"KVS"_s, u"ONBURO"_s, u"PERSONEL"_s, u"MUHASEBE"_s })
            m.RunSql(u"UPDATE [USER] SET "_s + column + u"=1 WHERE "_s + column + u" IS NULL "_s);
        m.WriteConfigValue(Guncelleme, u"User Tablosu 5Guncellendi"_s, u"1"_s);
    }
    m.RefreshStatusLine();

    LoginState &s = loginState();
    // The last user logged in during this run goes first, then the code given by the caller, then
    // the one stored for this Windows user. check() writes both the first and the last of these.
    QString proposal = currentCode;
    if (!s.lastUserCode.isEmpty())
        proposal = s.lastUserCode;
    else if (proposal.isEmpty())
        proposal = m.ReadConfigValue(
            u"Login"_s, m.startup.windowsUserName + u" Son Kullanici"_s, QString());

    // Comes before the clearing below, since LogAccess() finds the user through s.userCode.
    LogAccess(u"P"_s);
    s.rightLevel = 0;
    s.userCode.clear();
    s.rightsCode.clear();
    s.userName.clear();
    s.loggedIn = false;
    return proposal;
}

QList<CompanyChoice> Login::companies()
{
    TFSDM &m = m_module;
    QList<CompanyChoice> out;
    if (!m.Settings.SqlServerMode)
        return out;
    // Kept as a lambda because it may run twice: when the first read fails, the table is created
    // and read again. An error in the second read reaches the caller.
    const auto read = [&] {
        QSqlQuery q = m.DBSetup.query(u"SELECT  * FROM [SIRKETLER]"_s);
        const QSqlRecord r = q.record();
        while (q.next()) {
            const QSqlRecord row = q.record();
            out.append({ valueOf(row, u"SIRKETID"_s).toInt(),
                valueOf(row, u"SIRKETADI"_s).toString(), valueOf(row, u"SIRKETCS"_s).toString() });
        }
    };
    try {
        read();
    } catch (const SqlError &) {
        // The first read may have failed after adding some rows, which would then appear twice.
        out.clear();
        if (CreateCompanyTable(m))
            read();
    }
    return out;
}

bool Login::companyChoiceVisible()
{
    return isOne(
        m_module.ReadComputerConfigValue(u"LOGIN"_s, u"LOGINDE SIRKET SECIMI AKTIF"_s, u"1"_s));
}

QList<LanguageChoice> Login::languages()
{
    TFSDM &m = m_module;
    QList<LanguageChoice> out;
    if (!m.Settings.SqlServerMode)
        return out;
    // Follows the same scheme as companies(): a failed read drops its rows, prepares the tables
    // and reads once more.
    const auto read = [&] {
        QSqlQuery q = m.DBSetup.query(u"SELECT LANGCODE, LANGNAME FROM LANGCODE"_s);
        while (q.next())
            out.append({ q.value(0).toString().trimmed(), q.value(1).toString() });
    };
    try {
        read();
    } catch (const SqlError &) {
        out.clear();
        if (PrepareLanguageTables(m))
            read();
    }
    return out;
}

QString Login::languageOfUser(const QString &userCode)
{
    QSqlQuery q = m_module.DB.query(u"SELECT DIL FROM [USER] WHERE KODU="_s + quotedN(userCode));
    // Empty for an unknown user or one without a language, which normalisedLanguage() turns into
    // Turkish.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// The Turkish spellings become "tr" in small letters, the form that callers compare with. Other
// codes are cut to two letters and keep their case: "ENGLISH" gives "EN".
QString Login::normalisedLanguage(const QString &code)
{
    QString language = code.trimmed();
    if (language.isEmpty() || language == u"TURKISH"_s || language == u"TR"_s)
        return u"tr"_s;
    return language.left(2);
}

void Login::ensureFirstUser(const QString &chosenLanguage)
{
    TFSDM &m = m_module;
    if (m.DB.scalar(u"SELECT COUNT(*) FROM [USER] "_s).toInt() != 0)
        return;
    // The language chosen at this login is the user's; without one the system's.
    const QString chosen = chosenLanguage.trimmed().isEmpty()
        ? QString()
        : normalisedLanguage(chosenLanguage).toUpper();
    const QString language = !chosen.isEmpty() ? chosen : m_turkish ? u"TR"_s : u"EN"_s;
    QStringList flagColumns;
    // Databases differ in these columns, and naming an absent one would make the INSERT fail.
    for (const QString &c : { u"ONBURO"_s, u"POS"_s, u"KVS"_s, u"HALVEXA"_s, u"PERSONEL"_s })
        if (m.ColumnExists(u"USER"_s, c))
            flagColumns << c;
    QString groupColumns = u"KODU, ADI, YETKISI, YGRUBU, SUBEID"_s;
    QString groupValues = u"'GENEL', 'GENEL', 7, 1, 1"_s;
    // Both lists grow together so that columns and values stay paired: with ONBURO and POS
    // present, two names and two 1s are added.
    for (const QString &c : std::as_const(flagColumns)) {
        groupColumns += u", "_s + c;
        groupValues += u", 1"_s;
    }
    {
        // Both rows or neither: with the group alone, the count above would no longer be 0 and
        // user S would never be added.
        vp::sql::ScopedTransaction transaction(m.DB);
        m.DB.execute(
            u"INSERT INTO [USER] ("_s + groupColumns + u") VALUES ("_s + groupValues + u')');
        // YGRUBU 0 lets check() find S as a user, while the GENEL row with 1 is a group and cannot
        // log in. GRUBU points S to that row for its rights.
        m.DB.execute(u"INSERT INTO [USER] (KODU, ADI, DIL, GRUBU, YETKISI, SUBEID, ONBURO, KVS, "
                     u"PERSONEL, YGRUBU, MUHONAY) VALUES ('S', 'Supervisor', "_s
            + SqlQuote(language) + u", 'GENEL', 7, 1, 1, 1, 1, 0, 7)"_s);
        transaction.commit();
    }
    m.ui().showMessage(MessageKind::Information,
        text("İlk Kullanıcı Kodu S Olarak Eklenmiştir !", "As the first User Code \"S\" Added!"));
    LoginState &s = loginState();
    s.language = language;
    s.notTurkish = normalisedLanguage(language) != u"tr"_s;
}

LoginResult Login::check(const LoginAttempt &attempt)
{
    TFSDM &m = m_module;
    LoginState &s = loginState();

    // Without a company id or connection string the attempt runs on the database in use.
    if (attempt.company.id != 0 && !attempt.company.connectionString.trimmed().isEmpty()) {
        // The shared company list keeps no password: this workstation's own one is added.
        vp::sql::AdoConnectionString cs(attempt.company.connectionString);
        // A string without a User ID gets no password, and one that already has a password keeps
        // it.
        if (!cs.contains(u"Password"_s) && !cs.value(u"User ID"_s).isEmpty()
            && !m.Settings.Password.isEmpty())
            cs.setValue(u"Password"_s, m.Settings.Password);
        const QString before = m.companyConnectionString;
        m.companyConnectionString = cs.toString();
        // The open connection belongs to the former company. Opening the new one here, not at the
        // first query, lets a failure be undone on the spot.
        m.DB.close();
        m.DB.SetConnectionString(QString());
        try {
            m.DB.ensureOpen();
        } catch (...) {
            // The login stays open for another try: the database in use before comes back.
            m.companyConnectionString = before;
            m.DB.close();
            m.DB.SetConnectionString(QString());
            try {
                m.DB.ensureOpen();
            } catch (const std::exception &) {
                // What the next statement meets; the first error is the one to show.
            }
            throw;
        }
        s.companyName = attempt.company.name;
    }

    s.rightLevel = 0;
    const QString code = attempt.userCode.trimmed();
    if (code.isEmpty())
        return stop(m.TranslateText(u"Kullanıcı Kodunu Giriniz"_s), LoginField::UserCode);
    // An attempt made from the code field only moves the focus to the password; no user has been
    // looked up yet.
    if (attempt.userCodeFocused) {
        LoginResult r;
        r.outcome = LoginResult::MoveToPassword;
        r.focus = LoginField::Password;
        return r;
    }
    // These columns are added before the user is read with SELECT *, so that the record contains
    // them.
    m.AddColumnOnce(u"USER"_s, u"MASRAFMERKEZLERI"_s, u"NVARCHAR(500)"_s);
    m.AddColumnOnce(u"USER"_s, u"OZELKODLAR"_s, u"NVARCHAR(500)"_s);
    ensureFirstUser(attempt.language);

    // Group rows live in the same table with another YGRUBU; the condition makes a group's code
    // count as an unknown user.
    QSqlQuery userQuery = m.DB.query(
        u"SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU="_s + quotedN(code));
    if (!userQuery.next())
        return stop(text("Kullanıcı Kodu Hatalı !", "Wrong User Code !"), LoginField::UserCode);
    const QSqlRecord user = userQuery.record();
    if (isTrue(valueOf(user, u"PASIF"_s)))
        return stop(u"Kullanıcının Sisteme Girişi Kapatılmış"_s, LoginField::None);

    const QString stored = valueOf(user, u"SIFRESI"_s).toString();
    const PasswordCheck pw
        = checkUserPassword(stored, isTrue(valueOf(user, u"SIFRESIFRELI"_s)), attempt.password);
    // Having no password is not a wrong one: the form is asked to have one set, and
    // setFirstPassword() continues from there.
    if (pw == PasswordCheck::NoneStored) {
        LoginResult r;
        r.outcome = LoginResult::MustSetPassword;
        r.message = text(
            "Lütfen kullanıcı için bir şifre belirleyiniz.", "Please set a password for the user.");
        r.focus = LoginField::Password;
        return r;
    }
    if (pw == PasswordCheck::Wrong)
        return stop(
            text("Kullanıcı Şifresi Hatalı !", "Wrong User Password !"), LoginField::Password);
    // The typed password has just been matched, so it can be stored again in the current form. The
    // code is taken from the table, not from what was typed.
    if (pw == PasswordCheck::MatchOldForm)
        storePasswordHash(valueOf(user, u"KODU"_s).toString(), hashUserPassword(attempt.password));

    // The choice made at this login wins over the language already in the state. The configured
    // default "EN" then overrides both: a chosen "TURKISH" first gives "tr" and ends as "EN" with
    // notTurkish true.
    QString language = attempt.language.trimmed().isEmpty() ? s.language : attempt.language;
    language = normalisedLanguage(language);
    bool notTurkish = language != u"tr"_s;
    if (m.ReadConfigValue(Sistem, u"Varsayilan Program Dili"_s, u"TR"_s) == u"EN"_s) {
        language = u"EN"_s;
        notTurkish = true;
    }

    // The checks that may still refuse come before anything of the login state changes.
    const QString userCode = valueOf(user, u"KODU"_s).toString();
    // Rights come from the row of the user's group; a user without a group uses the user's own
    // row.
    QString rightsCode = valueOf(user, u"GRUBU"_s).toString().trimmed();
    if (rightsCode.isEmpty())
        rightsCode = userCode;
    QSqlQuery rightsQuery = m.DB.query(u"SELECT * FROM [USER] WHERE KODU="_s + quotedN(rightsCode));
    // A group whose row is gone grants nothing (no entry flag, level 0).
    QSqlRecord rights = rightsQuery.next() ? rightsQuery.record() : QSqlRecord();
    if (isOne(m.ReadConfigValue(Yetki, u"Modul Bazinda Giris Sinirlamasi Devrede"_s, u"0"_s))) {
        prepareEntryFlags();
        // Read again because prepareEntryFlags() may just have changed the flags in this row.
        QSqlQuery again = m.DB.query(u"SELECT * FROM [USER] WHERE KODU="_s + quotedN(rightsCode));
        if (again.next())
            rights = again.record();
        // A missing row or column counts as no permission.
        if (!isTrue(valueOf(rights, u"POS"_s)))
            return stop(u"Bu Programa Giriş İzniniz Yok!."_s, LoginField::None);
    }
    int level = 0;
    if (!isOne(m.ReadConfigValue(Yetki, u"Modul Bazinda Yetki Seviyeleri Devrede"_s, u"0"_s))) {
        level = valueOf(rights, u"YETKISI"_s).toInt();
    } else {
        // Fills empty module levels first, so that the query below does not take an untouched
        // column for level 0.
        prepareModuleLevels();
        QSqlQuery again
            = m.DB.query(u"SELECT YETKISIPOS FROM [USER] WHERE KODU="_s + quotedN(rightsCode));
        level = again.next() ? again.value(0).toInt() : 0;
    }

    // No refusal follows from here on, so the state of the new user can be written piece by piece.
    s.language = language;
    s.notTurkish = notTurkish;
    m.DB.eUserLang = language;
    if (loadDictionary)
        loadDictionary();
    m.RprFolder();
    m.Fr3Folder();
    m.FrfFolder();

    s.userCode = userCode;
    // ApplyConnectionUserName() below reads this id, so it has to be set before that call.
    if (hasColumn(user, u"USERID"_s))
        s.userIdText = valueOf(user, u"USERID"_s).toString();
    s.lastUserCode = userCode;
    CreateUserFolder();
    ApplyConnectionUserName();
    s.rightsCode = rightsCode;
    s.storedPassword = valueOf(user, u"SIFRESI"_s).toString();
    // The record was read before the new hash was stored and still holds the old value.
    if (pw == PasswordCheck::MatchOldForm) {
        QSqlQuery q = m.DB.query(u"SELECT SIFRESI FROM [USER] WHERE KODU="_s + quotedN(userCode));
        if (q.next())
            s.storedPassword = q.value(0).toString();
    }
    // Levels run from 0 to 7: a stored 9 becomes 7 and a negative one 0.
    s.rightLevel = qBound(0, level, 7);
    s.allowedBranchCodes = valueOf(user, u"SKODU"_s).toString();
    s.costCentres = valueOf(user, u"MASRAFMERKEZLERI"_s).toString();
    if (hasColumn(user, u"OZELKODLAR"_s))
        s.specialCodes = valueOf(user, u"OZELKODLAR"_s).toString();

    readBranch(valueOf(user, u"SUBEID"_s).toString(), userCode);

    s.duty = valueOf(user, u"GOREVI"_s).toString();
    s.userName = valueOf(user, u"ADI"_s).toString();
    s.userIdText = valueOf(user, u"USERID"_s).toString();
    s.userId = s.userIdText.toInt();
    s.approvalNumber = valueOf(user, u"MUHONAY"_s).toInt();

    m.WriteComputerConfigValue(u"Login"_s, u"Son Kullanici"_s, userCode);
    s.loggedIn = true;
    s.databaseName = TFSDM::ConnectionDatabaseName(m.DB);

    if (isOne(m.ReadConfigValue(u"Mesaj"_s, u"Login Yaptığında Mesajları Kontrol Et"_s, u"0"_s))) {
        int unread = 0;
        // The count is a courtesy: a failing query is written to the trace and the login goes on
        // with 0.
        try {
            unread = m.DB.scalar(u"SELECT COUNT(*) FROM MESAJ WHERE ALAN="_s + quotedN(userCode)
                             + u" AND OKUNDU = 0 "_s)
                         .toInt();
        } catch (const SqlError &e) {
            m.AddSqlTrace(e.message());
        }
        m.ShowHintNotice(-1, -1, u"Mesaj Sistemi"_s, 200, 10,
            QString::number(unread) + u' ' + m.TranslateText(u"Adet Okunmamış Mesajınız Var"_s));
    }

    // Placed after the user code and the branch are known, since both go into the access row.
    LogAccess(u"A"_s);
    m.RefreshStatusLine();

    LoginResult result;
    result.outcome = LoginResult::LoggedIn;
    const QString temporary = temporaryPasswordHash();
    // The login itself succeeds with a temporary password; the flag tells the caller that it must
    // be changed.
    if (!temporary.isEmpty() && verifyUserPassword(temporary, false, attempt.password)) {
        result.mustChangePassword = true;
        m.ui().showMessage(
            MessageKind::Warning, u"Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."_s);
    }
    if (translateForms)
        translateForms();
    ::ClearRightsCache();
    // The entry that beginShow() reads for its proposal, kept per Windows user.
    m.WriteConfigValue(u"Login"_s, m.startup.windowsUserName + u" Son Kullanici"_s, userCode);
    s.persianCalendar = isOne(m.ReadConfigValue(Sistem, u"Semsi Takvim Aktif"_s, u"0"_s));
    return result;
}

LoginResult Login::setFirstPassword(const LoginAttempt &attempt, const QString &again)
{
    TFSDM &m = m_module;
    if (attempt.password.isEmpty())
        return stop(
            text("Şifre boş olamaz.", "The password cannot be empty."), LoginField::Password);
    if (attempt.password != again)
        return stop(m.TranslateText(u"Girdiğiniz yeni şifre ile tekrar girilen yeni şifre "
                                    u"uyuşmamaktadır! Lütfen düzeltiniz."_s),
            LoginField::Password);
    const QString code = attempt.userCode.trimmed();
    QSqlQuery q = m.DB.query(
        u"SELECT KODU, SIFRESI, SIFRESIFRELI FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU="_s
        + quotedN(code));
    if (!q.next())
        return stop(text("Kullanıcı Kodu Hatalı !", "Wrong User Code !"), LoginField::UserCode);
    // Only a user who has no password yet may set one here.
    if (checkUserPassword(q.value(1).toString(), isTrue(q.value(2)), QString())
        != PasswordCheck::NoneStored)
        return stop(
            text("Kullanıcı Şifresi Hatalı !", "Wrong User Password !"), LoginField::Password);
    storePasswordHash(q.value(0).toString(), hashUserPassword(attempt.password));
    LoginAttempt next = attempt;
    // The check() that asked for a password has already switched the company, so the second one
    // must not connect again.
    next.company = {};
    return check(next);
}

// changePassword() stores "1" under this key. Changing the wording or the format would leave
// existing marks unfound.
QString Login::MonthlyPasswordKey(const QDate &day, const QString &userCode)
{
    // The year keeps the same month of the next year asking again.
    return day.toString(u"yyyy.MM"_s) + u". Ayda "_s + userCode + u" Sifresi Degisti"_s;
}

bool Login::confirmCancel()
{
    // Set before the question, so the level is 0 even when the user decides to stay.
    loginState().rightLevel = 0;
    return m_module.ConfirmMessage(u"Program Kapanacaktır ; Emin misiniz ?"_s);
}

void Login::prepareEntryFlags()
{
    TFSDM &m = m_module;
    const QString mark = u"Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"_s;
    if (m.ReadConfigValue(Yetki, mark, u"0"_s) != u"0"_s)
        return;
    for (const QString &c : { u"KVS"_s, u"ONBURO"_s, u"POS"_s, u"HALVEXA"_s, u"PERSONEL"_s }) {
        if (!m.ColumnExists(u"USER"_s, c))
            continue;
        m.DB.execute(u"UPDATE [USER] SET "_s + c + u"=1 WHERE "_s + c + u" IS NULL"_s);
        // If every row holds 0, nobody could enter once the limit is switched on, so all get the
        // flag. A single row with 1 is enough to leave the others at 0.
        if (m.DB.scalar(u"SELECT COUNT(*) FROM [USER] WHERE "_s + c + u"=1"_s).toInt() == 0)
            m.DB.execute(u"UPDATE [USER] SET "_s + c + u"=1"_s);
    }
    // Written last, so that a run broken off by an error is repeated.
    m.WriteConfigValue(Yetki, mark, u"1"_s);
}

void Login::prepareModuleLevels()
{
    TFSDM &m = m_module;
    const QString mark = u"Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"_s;
    if (m.ReadConfigValue(Yetki, mark, u"0"_s) != u"0"_s)
        return;
    // Only empty module levels take over the general one: with YETKISI 5, an empty YETKISIPOS
    // becomes 5 and a stored 3 stays.
    for (const QString &c : { u"YETKISIOTEL"_s, u"YETKISIPOS"_s, u"YETKISIKVS"_s,
             u"YETKISIPERSONEL"_s, u"YETKISIHALVEXA"_s })
        if (m.ColumnExists(u"USER"_s, c))
            m.DB.execute(u"UPDATE [USER] SET "_s + c + u"=YETKISI WHERE "_s + c + u" IS NULL"_s);
    m.WriteConfigValue(Yetki, mark, u"1"_s);
}

void Login::readBranch(const QString &subeId, const QString &userCode)
{
    TFSDM &m = m_module;
    LoginState &s = loginState();
    // Cleared before the early returns, so that a user without a branch does not inherit the
    // former user's. The filter "1=1" holds for every row.
    m.DB.eSUBEID.clear();
    s.branchId.clear();
    s.branchCode.clear();
    s.branchName.clear();
    s.branchFilter = u"1=1"_s;
    if (!m.TableExists(u"SUBELER"_s))
        return;
    // Only a number reaches the statement; anything else reads as no branch.
    bool ok = false;
    const int id = subeId.trimmed().toInt(&ok);
    // The leading 0 keeps the statement valid without a number: branch 12 gives "012", which SQL
    // reads as 12, and no number gives 0.
    QSqlQuery q = m.DB.query(
        u"SELECT * FROM SUBELER WHERE  SUBEID=0"_s + (ok ? QString::number(id) : QString()));
    if (!q.next())
        return;
    const QSqlRecord row = q.record();
    s.branchId = valueOf(row, u"SUBEID"_s).toString();
    m.DB.eSUBEID = s.branchId;
    s.branchCode = valueOf(row, u"SUBEKODU"_s).toString();
    s.branchName = valueOf(row, u"SUBEADI"_s).toString();
    Q_UNUSED(userCode);
}

void Login::LogAccess(const QString &status)
{
    TFSDM &m = m_module;
    if (!m.Settings.SqlServerMode
        || !isOne(m.ReadConfigValue(Sistem, u"Erisimleri izle"_s, u"1"_s)))
        return;
    m.EnsureAccessTables();
    const LoginState &s = loginState();
    // Stays empty for an unknown user; the "0" put in front of it below then makes the id 0.
    QString id;
    {
        QSqlQuery q = m.DB.query(u"SELECT USERID FROM [USER] WHERE KODU="_s + SqlQuote(s.userCode));
        if (q.next())
            id = QString::number(q.value(0).toLongLong());
    }
    bool branchOk = false;
    const int branch = s.branchId.toInt(&branchOk);
    const QString branchText = branchOk ? QString::number(branch) : QString();
    QString date;
    // Day and time go into separate columns, so the date is taken at midnight.
    m.SqlDateLiteral(QDateTime(QDate::currentDate(), QTime(0, 0)), date);
    QString time;
    m.TimeSqlLiteral(u"HH:MM:SS"_s, QTime::currentTime(), time);
    QSqlQuery existing = m.DB.query(u"SELECT * FROM ERISIM WHERE USERID=0"_s + id);
    // An existing row is overwritten, so the table shows a user's latest access and not a history.
    if (existing.next()) {
        m.DB.execute(u"UPDATE ERISIM SET TARIH="_s + date + u",SAAT="_s + time + u",SUBEID=0"_s
            + branchText + u",STATU="_s + SqlQuote(status) + u" WHERE USERID=0"_s + id);
    } else {
        m.DB.execute(u"INSERT INTO ERISIM (USERID,TARIH,SAAT,SUBEID,STATU) VALUES (0"_s + id + u','
            + date + u',' + time + u",0"_s + branchText + u',' + SqlQuote(status) + u") "_s);
    }
}

void Login::ApplyConnectionUserName()
{
    TFSDM &m = m_module;
    const LoginState &s = loginState();
    if (!isOne(m.ReadConfigValue(u"Log"_s, u"Database LogTut Aktif"_s, u"1"_s)))
        return;
    // User S on a machine named HOST gives "S (HOST)".
    m.DB.eUserCode = s.userCode + u" ("_s + m.startup.hostName + u')';
    if (!s.userIdText.trimmed().isEmpty())
        m.DB.eUserID = s.userIdText.trimmed().toInt();
}

void Login::CreateUserFolder()
{
    LoginState &s = loginState();
    QDir data(vp::dataFolder());
    const QString folder = data.filePath(u"Users/"_s + folderSafe(s.userCode));
    // Creates missing parent folders as well, and an existing folder is no error.
    QDir().mkpath(folder);
    // The closing slash lets a file name be appended directly.
    s.userFolder = folder + u'/';
}

QString Login::temporaryPasswordHash()
{
    return m_module.ReadConfigValue(u"Login"_s, u"Gecici Sifre"_s, QString());
}

void Login::storePasswordHash(const QString &userCode, const QString &hash)
{
    TFSDM &m = m_module;
    // The flag is reset in the same statement as the hash, so the two cannot disagree. Tables
    // without the column get the hash alone.
    const QString flag
        = m.ColumnExists(u"USER"_s, u"SIFRESIFRELI"_s) ? u", SIFRESIFRELI=0"_s : QString();
    m.DB.execute(u"UPDATE [USER] SET SIFRESI="_s + SqlQuote(hash) + flag + u" WHERE KODU="_s
        + quotedN(userCode));
}

Login::ChangeResult Login::changePassword(const QString &userCode, const QString &oldPassword,
    const QString &newPassword, const QString &again)
{
    TFSDM &m = m_module;
    ChangeResult r;
    const auto refuse = [&](const QString &message, LoginField focus) {
        m.ui().showMessage(MessageKind::Error, message);
        r.message = message;
        r.focus = focus;
        return r;
    };
    const QString code = userCode.trimmed();
    // An empty code returns without a message; only the focus tells the form what is needed.
    if (code.isEmpty()) {
        r.focus = LoginField::UserCode;
        return r;
    }
    if (newPassword != again)
        return refuse(m.TranslateText(u"Girdiğiniz yeni şifre ile tekrar girilen yeni şifre "
                                      u"uyuşmamaktadır! Lütfen düzeltiniz."_s),
            LoginField::Password);
    if (newPassword.isEmpty())
        return refuse(
            text("Şifre boş olamaz.", "The password cannot be empty."), LoginField::Password);
    QSqlQuery q = m.DB.query(
        u"SELECT KODU, SIFRESI, SIFRESIFRELI FROM [USER] WHERE KODU="_s + quotedN(code));
    if (!q.next())
        return refuse(u"Kullanıcı kodu geçersiz!"_s, LoginField::UserCode);
    if (!verifyUserPassword(q.value(1).toString(), isTrue(q.value(2)), oldPassword))
        return refuse(u"Eski şifreniz hatalı!"_s, LoginField::Password);
    if (!m.ConfirmMessage(u"Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?"_s))
        return r;
    // The code as the table holds it: where the database ignores case, a typed "s" finds "S", and
    // the comparison with the logged-in user needs the stored spelling.
    const QString storedCode = q.value(0).toString();
    storePasswordHash(storedCode, hashUserPassword(newPassword));
    if (storedCode == loginState().userCode) {
        // Keeps the shared state in step when users change their own password; for another user's
        // it is left alone.
        QSqlQuery back
            = m.DB.query(u"SELECT SIFRESI FROM [USER] WHERE KODU="_s + quotedN(storedCode));
        if (back.next())
            loginState().storedPassword = back.value(0).toString();
    }
    // The month is marked only where monthly changes are required.
    if (isOne(m.ReadConfigValue(u"Login"_s, u"Aylik Sifre Degistirmek Zorunlu"_s, u"0"_s)))
        m.WriteConfigValue(
            u"Login"_s, MonthlyPasswordKey(QDate::currentDate(), storedCode), u"1"_s);
    m.ShowMessageForm(u"Şifreniz başarı ile değiştirildi."_s);
    r.changed = true;
    return r;
}

} // namespace vp
