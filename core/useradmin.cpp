/*
 * Maintains the rights of users and groups: rows in USERD, one per code and form caption, and
 * level columns in USER. The database, settings and prompts are all reached through the one TFSDM
 * reference the class holds. The bulk additions first collect the captions or codes already
 * present, then send what is missing through insertRights; a row that fails is traced and the loop
 * goes on. Copying a group takes two calls, askCopySource for the code and then copyGroupRights.
 * confirmDeletion refuses by throwing, so it belongs before any deleting.
 */
#include "core/useradmin.h"

#include "core/formrights.h"
#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userpassword.h"
#include "platform/sql/sqlconnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"Yetkilendirme"_s;
const QString EntryRestrictionKey = u"Modul Bazinda Giris Sinirlamasi Devrede"_s;
const QString ModuleLevelsKey = u"Modul Bazinda Yetki Seviyeleri Devrede"_s;
const QString PreparedKey = u"Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"_s;
const QString LevelRightsKey = u"Hakların Sil haric hepsi TRUE gelsin"_s;

/// The rights columns in the order the rows are written.
const char16_t *const RightColumns[] = { u"LISTE", u"EKLE", u"YENILE", u"SIL", u"SEC", u"COGALT",
    u"YAZDIR", u"DETAY", u"RAPOR", u"GORUNTULE" };

// An invalid or null variant becomes SQL NULL, which keeps "not decided" apart from a refused
// right, written as 0.
QString boolText(const QVariant &v)
{
    if (v.isNull())
        return u"NULL"_s;
    return v.toBool() ? u"1"_s : u"0"_s;
}

QList<QVariant> allRights(bool on)
{
    QList<QVariant> r;
    for (int i = 0; i < 10; ++i)
        r << QVariant(on);
    return r;
}

} // namespace

namespace vp {

// Only the reference is kept, so the module must outlive this object.
UserAdmin::UserAdmin(TFSDM &module)
    : m_module(module)
{
}

// Rows with a NULL YGRUBU count as users. In groupListFilter a NULL fails the comparison, so the
// two filters split the table without overlap.
QString UserAdmin::userListFilter() { return u" (YGRUBU IS NULL OR YGRUBU=0) "_s; }

QString UserAdmin::groupListFilter() { return u" YGRUBU<>0 "_s; }

QString UserAdmin::levelRightsSetting() { return LevelRightsKey; }

QString UserAdmin::pickBranches(const QString &list)
{
    return m_module.PickCodeList(u"SELECT SUBEKODU+' '+SUBEADI FROM SUBELER "_s, list);
}

QString UserAdmin::codeOfUser(int userId)
{
    return m_module.SqlScalarStr(
        u"SELECT KODU FROM [USER] WHERE USERID="_s + QString::number(userId));
}

QString UserAdmin::groupFilter(const QString &groupCode)
{
    return u"KODU="_s + SqlQuote(groupCode);
}

// A failure is only traced, so the caller carries on with the column as it was.
void UserAdmin::widenJobTitle()
{
    try {
        m_module.DB.widenTextColumn(u"USER"_s, u"GOREVI"_s, 50);
    } catch (const sql::SqlError &e) {
        m_module.AddSqlTrace(e.message(), true);
    }
}

bool UserAdmin::moduleEntryRestriction()
{
    return m_module.ReadConfigValue(Section, EntryRestrictionKey, u"0"_s) == u"1"_s;
}

bool UserAdmin::moduleLevels()
{
    return m_module.ReadConfigValue(Section, ModuleLevelsKey, u"0"_s) == u"1"_s;
}

// Does its work once, when both module settings are on. A level column that is missing is added,
// and empty values are filled from YETKISI.
void UserAdmin::prepareModuleLevelColumns()
{
    if (!moduleEntryRestriction() || !moduleLevels())
        return;
    if (m_module.ReadConfigValue(Section, PreparedKey, u"0"_s) != u"0"_s)
        return;
    try {
        for (const QString &c : { u"YETKISIOTEL"_s, u"YETKISIPOS"_s, u"YETKISIKVS"_s,
                 u"YETKISIPERSONEL"_s, u"YETKISIHALVEXA"_s }) {
            if (!m_module.DB.columnExists(u"USER"_s, c))
                m_module.DB.execute(u"ALTER TABLE [USER] ADD "_s + c + u" SMALLINT"_s);
            // Only NULLs are filled, so levels already set survive a second run after a failure
            // partway.
            m_module.DB.execute(
                u"UPDATE [USER] SET "_s + c + u"=YETKISI WHERE "_s + c + u" IS NULL"_s);
        }
    } catch (const sql::SqlError &e) {
        // Tried again at the next show.
        m_module.AddSqlTrace(e.message(), true);
        return;
    }
    // Written after all five columns succeeded; an earlier mark would stop the retry.
    m_module.WriteConfigValue(Section, PreparedKey, u"1"_s);
}

QStringList UserAdmin::hotelMenuItems()
{
    return { u"Rezervasyon"_s, u"Resepsiyon"_s, u"Ön Kasa"_s, u"Kat Hizmetleri"_s,
        u"Misafir İlişkileri"_s, u"Satış ve Pazarlama"_s, u"Banket"_s, u"ArkaBüro"_s, u"Raporlar"_s,
        u"Sistem"_s, u"Kuruluş"_s, u"Servis"_s, u"Gün Sonu"_s, u"Rapor Tasarım"_s };
}

// The result follows the order of hotelMenuItems, not that of `checked`, and names outside that
// list are dropped.
QString UserAdmin::hotelMenuText(const QStringList &checked)
{
    QStringList ordered;
    for (const QString &item : hotelMenuItems())
        if (checked.contains(item))
            ordered << item;
    return ordered.join(u"\r\n"_s);
}

// Reads back what hotelMenuText writes and accepts commas as well. Unknown and repeated names are
// skipped, and the order of the text is kept: "Sistem, Banket, Sistem" gives Sistem, Banket.
QStringList UserAdmin::hotelMenuChecked(const QString &text)
{
    QStringList checked;
    const QStringList parts = text.split(QRegularExpression(u"[\r\n,]+"_s), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const QString item = p.trimmed();
        if (hotelMenuItems().contains(item) && !checked.contains(item))
            checked << item;
    }
    return checked;
}

QString UserAdmin::storedPassword(const QString &typed) { return hashUserPassword(typed); }

// Can be applied to a value repeatedly: a hash stays as it is, so it is not hashed twice, and an
// empty value stays empty.
QString UserAdmin::storedPasswordValue(const QString &value)
{
    if (value.isEmpty() || isUserPasswordHash(value))
        return value;
    return hashUserPassword(value);
}

// Leaves out the given user, so nobody is offered their own calendar as a source.
QList<QPair<int, QString>> UserAdmin::calendarCandidates(int userId)
{
    QList<QPair<int, QString>> users;
    QSqlQuery q = m_module.DB.query(u" SELECT USERID, ADI FROM [USER]  WHERE USERID <> "_s
        + QString::number(userId) + u" ORDER BY ADI"_s);
    while (q.next())
        users.append({ q.value(0).toInt(), q.value(1).toString() });
    return users;
}

// Parts that are not whole numbers and repeated ids are skipped without an error: "3, 7,x,3" gives
// 3 and 7. calendarSourceText writes the same form back.
QList<int> UserAdmin::calendarSourceIds(const QString &text)
{
    QList<int> ids;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString UserAdmin::calendarSourceText(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// nullopt means that the file is missing or can't be opened; an empty list means that it was read
// and names no form. addAllForms treats only the first as an error.
std::optional<QStringList> UserAdmin::formList()
{
    QFile file(vp::dataPath(u"Users.Cfg"_s));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList forms;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines are dropped, but other lines keep their outer spaces, since only the line
        // ending is cut off.
        if (!line.trimmed().isEmpty())
            forms << line;
    }
    return forms;
}

// Values are matched to RightColumns by position. A shorter list leaves the remaining columns out
// of the INSERT, so the database gives them their defaults, and entries past the tenth are
// ignored. Database errors go to the caller.
void UserAdmin::insertRights(
    const QString &code, const QString &form, const QList<QVariant> &rights)
{
    QStringList columns { u"KODU"_s, u"FORM"_s };
    QStringList values { SqlQuote(code), SqlQuote(form) };
    for (int i = 0; i < rights.size() && i < 10; ++i) {
        columns << QString::fromUtf16(RightColumns[i]);
        values << boolText(rights.at(i));
    }
    m_module.DB.execute(u"INSERT INTO USERD ("_s + columns.join(u", "_s) + u") VALUES ("_s
        + values.join(u", "_s) + u')');
}

// Returns the number of rows written, not of forms: a form new to the group can add two, its own
// and its " Menu" row.
int UserAdmin::addAllForms(const QString &groupCode, int groupLevel)
{
    const std::optional<QStringList> forms = formList();
    // `forms` is dereferenced further down, so this relies on ShowMessageAndAbort not returning.
    if (!forms)
        m_module.ShowMessageAndAbort(u"Modül Tanımlama Dosyası Users.Cfg Bulunamıyor, Çalışma "
                                     "Parametrelerinden Form Adı Kaydet Modunu Aktif hale "
                                     "getiriniz."_s);
    // The group's rows, compared as the rights model compares captions.
    QSet<QString> present;
    QSqlQuery q = m_module.DB.query(u"SELECT FORM FROM USERD WHERE KODU="_s + SqlQuote(groupCode));
    while (q.next())
        present.insert(rightsCaptionKey(q.value(0).toString()));

    // The setting counts as on when it has never been stored.
    const bool fromLevel = m_module.ReadConfigValue(Section, LevelRightsKey, u"1"_s) == u"1"_s;
    QList<QVariant> formRights;
    if (fromLevel) {
        // The level opens the first four columns one after another. Level 2 grants LISTE and EKLE
        // and refuses YENILE and SIL; the other six are granted at any level.
        formRights = { groupLevel > 0, groupLevel > 1, groupLevel > 2, groupLevel > 3, true, true,
            true, true, true, true };
    } else {
        // Ten null values, which insertRights writes as NULL.
        for (int i = 0; i < 10; ++i)
            formRights << QVariant();
    }
    int added = 0;
    for (const QString &form : *forms) {
        const QString key = rightsCaptionKey(form);
        // An existing form row also skips its " Menu" row.
        if (present.contains(key))
            continue;
        // Added at once so that a caption repeated in the file, or one with an equal key, is not
        // inserted twice.
        present.insert(key);
        const QString menu = form + u" Menu"_s;
        for (const auto &[caption, rights] :
            { std::pair { form, formRights }, std::pair { menu, allRights(true) } }) {
            try {
                insertRights(groupCode, caption, rights);
                ++added;
            } catch (const sql::SqlError &e) {
                // A row that cannot be written is left out; the others go on.
                m_module.AddSqlTrace(e.message(), true);
            }
        }
        // Keeps a later line that names this menu caption itself from adding another row.
        present.insert(rightsCaptionKey(menu));
    }
    return added;
}

// `source` is changed only when the result is true; cancelling or a blank entry leaves it alone.
bool UserAdmin::askCopySource(QString &source)
{
    TFSDM &m = m_module;
    QString typed;
    if (!m.ui().askText(
            u"Grup Detay Kopyalama"_s, m.TranslateText(u"Kopyalanacak Grup Kodu"_s), typed)
        || typed.trimmed().isEmpty())
        return false;
    source = typed.trimmed();
    return true;
}

bool UserAdmin::copyGroupRights(const QString &targetGroup, const QString &source)
{
    TFSDM &m = m_module;
    const QVariant found
        = m.DB.scalar(u"SELECT KODU FROM [USER] WHERE YGRUBU=1 AND KODU="_s + SqlQuote(source));
    // An invalid variant means that no row matched. Only a code with YGRUBU=1 is accepted as a
    // source.
    if (!found.isValid()) {
        m.ui().showMessage(MessageKind::Error, source + u" Kodlu Grup Sistemde Kayıtlı değil!"_s);
        return false;
    }
    if (!m.ConfirmMessage(source + u" Kodlu Grubun Detayları Alınacak?"_s))
        return false;
    try {
        copyRightsRows(targetGroup, source);
    } catch (const sql::SqlError &e) {
        m.ui().showMessage(MessageKind::Error, e.message());
        return false;
    }
    m.ShowMessageForm(source + u" Kodlu Grubun Detayları Kopyalandı!"_s);
    return true;
}

// Adds to the target's rows without removing those it already has. The copying happens inside the
// database, in one statement, and errors are left to copyGroupRights to show.
void UserAdmin::copyRightsRows(const QString &targetGroup, const QString &sourceGroup)
{
    m_module.DB.execute(
        u"INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, DETAY, "
        "RAPOR) SELECT "_s
        + SqlQuote(targetGroup)
        + u", FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, DETAY, RAPOR "_s
        + u" FROM dbo.USERD WHERE KODU="_s + SqlQuote(sourceGroup));
}

int UserAdmin::addMissingGroups(const QString &caption)
{
    if (!m_module.ConfirmMessage(u"Listede Olmayan Gruplar Eklenecektir; Emin misiniz ?"_s))
        return 0;
    return addMissingRows(caption, true);
}

int UserAdmin::addMissingUsers(const QString &caption)
{
    if (!m_module.ConfirmMessage(u"Listede Olmayan Kullanıcılar Eklenecektir; Emin misiniz ?"_s))
        return 0;
    return addMissingRows(caption, false);
}

// Handles one form for all groups or all users, first under its caption and then under the caption
// with " Menu". Returns the number of rows written over both passes.
int UserAdmin::addMissingRows(const QString &caption, bool groups)
{
    TFSDM &m = m_module;
    const QString where = groups ? u"ISNULL(YGRUBU,0)<>0"_s : u"ISNULL(YGRUBU,0)=0"_s;
    QList<QPair<QString, int>> codes;
    {
        QSqlQuery q = m.DB.query(
            u"SELECT KODU, YETKISI FROM [USER] WHERE "_s + where + u" ORDER BY KODU"_s);
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                codes.append({ q.value(0).toString(), q.value(1).toInt() });
    }
    int added = 0;
    for (const QString &form : { caption, caption + u" Menu"_s }) {
        // Who has a row already, by the caption as the rights model compares it.
        const QString key = rightsCaptionKey(form);
        QSet<QString> present;
        // The whole table is read because captions are compared through rightsCaptionKey, which
        // can't be put into a WHERE clause.
        QSqlQuery q = m.DB.query(u"SELECT KODU, FORM FROM USERD"_s);
        while (q.next())
            if (rightsCaptionKey(q.value(1).toString()) == key)
                present.insert(q.value(0).toString());
        for (const auto &[code, level] : std::as_const(codes)) {
            if (present.contains(code))
                continue;
            // Nine values, so GORUNTULE is left to the database. For a group of level 3, LISTE,
            // EKLE, YENILE and COGALT are granted and SIL is refused, as it needs level 4; SEC,
            // YAZDIR, DETAY and RAPOR are always granted. Users get all nine.
            QList<QVariant> rights;
            if (groups)
                rights = { level >= 1, level >= 2, level >= 3, level >= 4, true, level >= 3, true,
                    true, true };
            else
                rights = allRights(true).mid(0, 9);
            try {
                insertRights(code, form, rights);
                ++added;
            } catch (const sql::SqlError &e) {
                m.AddSqlTrace(e.message(), true);
            }
        }
    }
    return added;
}

// Returns normally only on consent. A refusal throws SilentAbort after its message, so code placed
// after the call does not run.
void UserAdmin::confirmDeletion()
{
    if (!m_module.ConfirmMessage(
            u"Kullanıcı Yetkileriyle Birlikte Silinecektir; Emin misiniz ?"_s)) {
        m_module.ShowMessageForm(u"İşlem iptal Edildi"_s);
        throw SilentAbort();
    }
}

void UserAdmin::deleteRightsOf(const QString &code)
{
    // Without this check an empty code would delete the rows stored under an empty KODU.
    if (!code.isEmpty())
        m_module.DB.execute(u"DELETE FROM USERD WHERE KODU="_s + SqlQuote(code));
}

// Sets the rights of the current row, then moves to the next, so repeated calls work down the
// list. Without an active data set and a current row it returns false and changes nothing.
bool UserAdmin::setCurrentRights(TDDSet &rights, bool granted, bool withView)
{
    if (!rights.isActive() || rights.isEmpty() || rights.currentRow() < 0)
        return false;
    rights.edit();
    try {
        for (int i = 0; i < (withView ? 10 : 9); ++i)
            if (TDDField *f = rights.findField(QString::fromUtf16(RightColumns[i])))
                f->setValue(granted);
        rights.post();
    } catch (...) {
        // Ends the edit state before the error goes on, so the row is not left half changed.
        rights.cancel();
        throw;
    }
    rights.next();
    return true;
}

} // namespace vp
