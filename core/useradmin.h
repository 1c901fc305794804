// The rules of the users, user groups and rights editors, without a screen: the lists' filters,
// the stored form of a typed password, calendar sources, and the rights rows that the editors'
// commands add, copy and switch.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class TDDSet;
class TFSDM;

namespace vp {

class UserAdmin
{
public:
    explicit UserAdmin(TFSDM &module);

    /// The user editor's list: rows that are no group.
    static QString userListFilter();
    /// The group editor's list.
    static QString groupListFilter();

    /// The branches a user works in, ticked from every branch of SUBELER ("Şubeler"); the ticked
    /// codes as ",A,B,", the list unchanged when cancelled.
    QString pickBranches(const QString &list);
    /// KODU of the user or group with the id; empty when there is none.
    QString codeOfUser(int userId);
    /// The group editor's filter on one group.
    static QString groupFilter(const QString &groupCode);

    /// The user editor's creation: GOREVI holds 50 characters. A failure reaches the SQL trace.
    void widenJobTitle();
    /// Whether the module entry flags are enforced at login ("Yetkilendirme" setting).
    bool moduleEntryRestriction();
    /// Whether the per-module right levels are in force.
    bool moduleLevels();
    /// The group editor's show: with both switches on and the preparation not done yet, the
    /// per-module level columns are added and filled from YETKISI; the mark is set once that
    /// succeeded.
    void prepareModuleLevelColumns();

    /// The 14 items of the hotel-module menu restrictions, in their order.
    static QStringList hotelMenuItems();
    /// OTELMENU: the checked items' captions, one per line.
    static QString hotelMenuText(const QStringList &checked);
    /// The items an OTELMENU text checks (lines, or commas in texts stored so).
    static QStringList hotelMenuChecked(const QString &text);

    /// What SIFRESI stores for a typed password: its salted hash (never the text itself).
    static QString storedPassword(const QString &typed);
    /// A SIFRESI value about to be saved, however it was entered: a hash stays, an empty value
    /// stays empty, anything else is a typed password and becomes its hash.
    static QString storedPasswordValue(const QString &value);

    /// The other users whose calendars a user may see: (USERID, ADI) ordered by ADI.
    QList<QPair<int, QString>> calendarCandidates(int userId);
    /// The ids of a TAKVIMKAYNAK text.
    static QList<int> calendarSourceIds(const QString &text);
    /// TAKVIMKAYNAK for the ticked ids.
    static QString calendarSourceText(const QList<int> &ids);

    /// The forms rights can be given for: the lines of Users.Cfg; none when the file is missing.
    static std::optional<QStringList> formList();

    /// "Tüm Modülleri Ekle": for every form of Users.Cfg the group has no row for, a rights row
    /// (from the group's level when "Hakların Sil haric hepsi TRUE gelsin" is "1") and a menu row
    /// with every right. Captions compare as the rights model compares them. Without the file the
    /// message is shown and the operation stops. Returns the rows added.
    int addAllForms(const QString &groupCode, int groupLevel);

    /// "Başka Grubun Detaylarını Al", its question: the code of the group to copy from.
    bool askCopySource(QString &source);
    /// The copy: the source must be a group; after the question its rows are added to the
    /// target's. False when nothing was copied (no such group, declined, failed: each with its
    /// message).
    bool copyGroupRights(const QString &targetGroup, const QString &source);
    /// The copy itself, after the question: the source's rows added to the target group's.
    void copyRightsRows(const QString &targetGroup, const QString &sourceGroup);

    /// The per-form editor's "Grupları Ekle" / "Kullanıcıları Ekle": a row for the caption and
    /// one for its menu entry for every group (user) that lacks one, after the question. Returns
    /// the rows added; 0 when declined.
    int addMissingGroups(const QString &caption);
    int addMissingUsers(const QString &caption);

    /// The current row of a USERD dataset gets every right granted or taken (GORUNTULE too when
    /// `withView`), is posted, and the cursor moves to the next row. False on an empty dataset.
    static bool setCurrentRights(TDDSet &rights, bool granted, bool withView);

    /// Before a user or group row is deleted: asks whether it goes with its rights; on No the
    /// deletion stops after "İşlem iptal Edildi" (vp::SilentAbort).
    void confirmDeletion();
    /// After the row is gone: its USERD rows go too, so a later user of that code starts afresh.
    void deleteRightsOf(const QString &code);

    /// The setting of the rights of rows added for a group.
    static QString levelRightsSetting();

private:
    int addMissingRows(const QString &caption, bool groups);
    void insertRights(const QString &code, const QString &form, const QList<QVariant> &rights);

    TFSDM &m_module;
};

} // namespace vp
