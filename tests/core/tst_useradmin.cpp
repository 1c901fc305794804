// The rules behind the users, groups and rights editors: rows added for all forms of Users.Cfg,
// a group's rights copied, groups and users added to one form's rights, the switch-all command,
// the per-module level columns, and the stored form of passwords and calendar sources.
#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/useradmin.h"
#include "core/userpassword.h"
#include "tests/core/coresupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void prepare(TFSDM &sdm)
{
    VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::users()));
    VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::userd()));
}

void addUser(TFSDM &sdm, const QString &code, int level, bool group)
{
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, YETKISI, YGRUBU) VALUES ("_s
        + SqlQuote(code) + u", "_s + SqlQuote(code + u" adı"_s) + u", "_s + QString::number(level)
        + u", "_s + (group ? u"1"_s : u"0"_s) + u")"_s));
}

void writeFormList(const QStringList &forms)
{
    QFile f(vp::dataPath(u"Users.Cfg"_s));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : forms)
        f.write((line + u"\r\n"_s).toUtf8());
}

/// The rights of a code's row of a form as "LISTE EKLE ... GORUNTULE" with 1, 0 or - for NULL.
QString rightsOf(TFSDM &sdm, const QString &code, const QString &form)
{
    QSqlQuery q
        = sdm.DB.query(u"SELECT LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, DETAY, RAPOR, "
                       "GORUNTULE FROM USERD WHERE KODU="_s
            + SqlQuote(code) + u" AND FORM="_s + SqlQuote(form));
    if (!q.next())
        return u"<none>"_s;
    QString text;
    for (int i = 0; i < 10; ++i)
        text += q.value(i).isNull() ? u'-' : q.value(i).toInt() != 0 ? u'1' : u'0';
    return text;
}

int rowCount(TFSDM &sdm, const QString &where)
{
    return sdm.DB.scalar(u"SELECT COUNT(*) FROM USERD WHERE "_s + where).toInt();
}

} // namespace

class TstUserAdmin : public QObject
{
    Q_OBJECT

private slots:
    void allForms_data() { vp::test::engineRows("rules"); }
    void allForms()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        vp::UserAdmin admin(sdm);

        // Without the form list nothing is added and the operation stops with its message.
        QFile::remove(vp::dataPath(u"Users.Cfg"_s));
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, admin.addAllForms(u"KASA"_s, 2));
        QVERIFY(
            fx.ui.messages.last().startsWith(u"Modül Tanımlama Dosyası Users.Cfg Bulunamıyor"_s));
        QCOMPARE(rowCount(sdm, u"1=1"_s), 0);

        // A level-2 group lists and adds but neither changes nor deletes; its menu rows get all.
        writeFormList({ u"Kullanıcı Tanımları"_s, u"Döviz Kurları"_s, u"Rehber"_s });
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('KASA', 'DOVIZ KURLARI', 0)"_s));
        QCOMPARE(admin.addAllForms(u"KASA"_s, 2), 4);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"Kullanıcı Tanımları"_s), u"1100111111"_s);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"Kullanıcı Tanımları Menu"_s), u"1111111111"_s);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"Rehber Menu"_s), u"1111111111"_s);
        // A row stored under the folded caption is the same form.
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"Döviz Kurları"_s), u"<none>"_s);
        QCOMPARE(rowCount(sdm, u"KODU='KASA'"_s), 5);
        // The second time adds nothing.
        QCOMPARE(admin.addAllForms(u"KASA"_s, 2), 0);
        QCOMPARE(rowCount(sdm, u"KODU='KASA'"_s), 5);

        // With the setting off a group's form rows carry no rights, its menu rows all of them.
        sdm.WriteConfigValue(u"Yetkilendirme"_s, vp::UserAdmin::levelRightsSetting(), u"0"_s);
        QCOMPARE(admin.addAllForms(u"MUDUR"_s, 7), 6);
        QCOMPARE(rightsOf(sdm, u"MUDUR"_s, u"Rehber"_s), u"----------"_s);
        QCOMPARE(rightsOf(sdm, u"MUDUR"_s, u"Rehber Menu"_s), u"1111111111"_s);
        // A caption with a quote is stored as it stands.
        writeFormList({ u"Müşteri's Listesi"_s });
        sdm.WriteConfigValue(u"Yetkilendirme"_s, vp::UserAdmin::levelRightsSetting(), u"1"_s);
        QCOMPARE(admin.addAllForms(u"MUDUR"_s, 4), 2);
        QCOMPARE(rightsOf(sdm, u"MUDUR"_s, u"Müşteri's Listesi"_s), u"1111111111"_s);
    }

    // The user editor's look-ups: a user's code by id, the branches ticked from SUBELER, the
    // filter on one group.
    void lookups_data() { vp::test::engineRows("rules"); }
    void lookups()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::subeler()));
        vp::UserAdmin admin(sdm);
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"ALI"_s, 7, false);
        const int id = sdm.DB.scalar(u"SELECT USERID FROM [USER] WHERE KODU='ALI'"_s).toInt();
        QCOMPARE(admin.codeOfUser(id), u"ALI"_s);
        QCOMPARE(admin.codeOfUser(id + 100), QString());

        for (const QString &row : { u"1,'S1','Merkez'"_s, u"2,'S2','Sahil'"_s })
            VP_VERIFY_SQL(sdm.DB.execute(
                u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES ("_s + row + u")"_s));
        fx.ui.pickAnswer = QList<bool> { false, true };
        QCOMPARE(admin.pickBranches(u",S1,"_s), u",S2,"_s);
        QCOMPARE(fx.ui.pickedRows, (QStringList { u"S1 Merkez"_s, u"S2 Sahil"_s }));
        QCOMPARE(fx.ui.pickedTicks, (QList<bool> { true, false }));
        fx.ui.pickAnswer.reset();
        QCOMPARE(admin.pickBranches(u",S1,"_s), u",S1,"_s);

        QCOMPARE(vp::UserAdmin::groupFilter(u"O'NEIL"_s), u"KODU='O''NEIL'"_s);
    }

    void copyGroup_data() { vp::test::engineRows("rules"); }
    void copyGroup()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        vp::UserAdmin admin(sdm);
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"YENI"_s, 1, true);
        addUser(sdm, u"ALI"_s, 7, false);
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, "
                           "COGALT, YAZDIR, DETAY, RAPOR, GORUNTULE) VALUES ('KASA', "
                           "'Rehber', 1, 1, 0, 0, 1, 0, 1, 0, 1, 1)"_s));

        // The source must be a group: a user's code is refused like an unknown one.
        QVERIFY(!admin.copyGroupRights(u"YENI"_s, u"ALI"_s));
        QCOMPARE(fx.ui.messages.last(), u"ALI Kodlu Grup Sistemde Kayıtlı değil!"_s);
        QVERIFY(!admin.copyGroupRights(u"YENI"_s, u"YOK"_s));
        QCOMPARE(fx.ui.messages.last(), u"YOK Kodlu Grup Sistemde Kayıtlı değil!"_s);
        // Declined: nothing.
        fx.ui.answers = { false };
        QVERIFY(!admin.copyGroupRights(u"YENI"_s, u"KASA"_s));
        QCOMPARE(fx.ui.messages.last(), u"KASA Kodlu Grubun Detayları Alınacak?"_s);
        QCOMPARE(rowCount(sdm, u"KODU='YENI'"_s), 0);

        fx.ui.answers = { true };
        QVERIFY(admin.copyGroupRights(u"YENI"_s, u"KASA"_s));
        QCOMPARE(fx.ui.messages.last(), u"KASA Kodlu Grubun Detayları Kopyalandı!"_s);
        // Every right but GORUNTULE comes along.
        QCOMPARE(rightsOf(sdm, u"YENI"_s, u"Rehber"_s), u"110010101-"_s);
        // A second copy adds the rows again.
        fx.ui.answers = { true };
        QVERIFY(admin.copyGroupRights(u"YENI"_s, u"KASA"_s));
        QCOMPARE(rowCount(sdm, u"KODU='YENI'"_s), 2);
        QCOMPARE(rowCount(sdm, u"KODU='KASA'"_s), 1);

        // A copy that the server refuses is reported as such, not as copied.
        fx.ui.answers = { true };
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE USERD"_s));
        const int before = int(fx.ui.messages.size());
        QVERIFY(!admin.copyGroupRights(u"YENI"_s, u"KASA"_s));
        QCOMPARE(fx.ui.messages.size(), before + 2);
        QVERIFY(fx.ui.messages.last() != u"KASA Kodlu Grubun Detayları Kopyalandı!"_s);
        QCOMPARE(fx.ui.kinds.last(), vp::MessageKind::Error);
    }

    void formRows_data() { vp::test::engineRows("rules"); }
    void formRows()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        vp::UserAdmin admin(sdm);
        addUser(sdm, u"KASA"_s, 2, true);
        addUser(sdm, u"MUDUR"_s, 4, true);
        addUser(sdm, u"ALI"_s, 1, false);
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO [USER] (KODU, YETKISI) VALUES ('VELI', 3)"_s));
        const QString caption = u"Döviz Kurları"_s;
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('MUDUR', 'DOVIZ KURLARI MENU', 1)"_s));

        fx.ui.answers = { false };
        QCOMPARE(admin.addMissingGroups(caption), 0);
        QCOMPARE(fx.ui.messages.last(), u"Listede Olmayan Gruplar Eklenecektir; Emin misiniz ?"_s);

        // Groups get rights from their level; MUDUR's folded menu row counts as its menu row.
        fx.ui.answers = { true };
        QCOMPARE(admin.addMissingGroups(caption), 3);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, caption), u"110010111-"_s);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, caption + u" Menu"_s), u"110010111-"_s);
        QCOMPARE(rightsOf(sdm, u"MUDUR"_s, caption), u"111111111-"_s);
        QCOMPARE(rowCount(sdm, u"KODU='MUDUR'"_s), 2);
        QCOMPARE(rowCount(sdm, u"KODU IN ('ALI','VELI')"_s), 0);
        fx.ui.answers = { true };
        QCOMPARE(admin.addMissingGroups(caption), 0);

        // Users (no group mark, or none at all) get the nine rights; again adds nothing.
        fx.ui.answers = { true };
        QCOMPARE(admin.addMissingUsers(caption), 4);
        QCOMPARE(
            fx.ui.messages.last(), u"Listede Olmayan Kullanıcılar Eklenecektir; Emin misiniz ?"_s);
        QCOMPARE(rightsOf(sdm, u"ALI"_s, caption), u"111111111-"_s);
        QCOMPARE(rightsOf(sdm, u"VELI"_s, caption + u" Menu"_s), u"111111111-"_s);
        fx.ui.answers = { true };
        QCOMPARE(admin.addMissingUsers(caption), 0);
    }

    void switchAll_data() { vp::test::engineRows("rules"); }
    void switchAll()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        for (const QString &form : { u"A"_s, u"B"_s })
            VP_VERIFY_SQL(sdm.DB.execute(
                u"INSERT INTO USERD (KODU, FORM, LISTE, GORUNTULE) VALUES ('KASA', "_s
                + SqlQuote(form) + u", 0, 0)"_s));
        TDDSet rights(nullptr, &sdm);
        rights.eTableName = u"USERD"_s;
        rights.eOrder = u"FORM"_s;
        rights.eFilter = u"1=0"_s;
        VP_VERIFY_SQL(rights.open());
        QVERIFY(!vp::UserAdmin::setCurrentRights(rights, true, true));
        rights.close();
        rights.eFilter = u"KODU='KASA'"_s;
        VP_VERIFY_SQL(rights.open());

        // Repeated commands walk down the list.
        QVERIFY(vp::UserAdmin::setCurrentRights(rights, true, true));
        QCOMPARE(rights.fieldByName(u"FORM"_s).AsString(), u"B"_s);
        QVERIFY(vp::UserAdmin::setCurrentRights(rights, true, false));
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"A"_s), u"1111111111"_s);
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"B"_s), u"1111111110"_s);
        rights.first();
        QVERIFY(vp::UserAdmin::setCurrentRights(rights, false, false));
        QCOMPARE(rightsOf(sdm, u"KASA"_s, u"A"_s), u"0000000001"_s);
    }

    void moduleLevels_data() { vp::test::engineRows("rules"); }
    void moduleLevels()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // An older user table without the per-module levels.
        vp::TableDef older = vp::tables::users();
        older.columns.erase(std::remove_if(older.columns.begin(), older.columns.end(),
                                [](const vp::ColumnDef &c) {
                                    return c.name.startsWith(u"YETKISI"_s)
                                        && c.name != u"YETKISI"_s;
                                }),
            older.columns.end());
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, older));
        addUser(sdm, u"KASA"_s, 3, true);
        vp::UserAdmin admin(sdm);
        const QString mark = u"Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"_s;

        // Only with both switches on.
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Giris Sinirlamasi Devrede"_s, u"1"_s);
        admin.prepareModuleLevelColumns();
        QVERIFY(!sdm.DB.columnExists(u"USER"_s, u"YETKISIPOS"_s));
        QCOMPARE(sdm.ReadConfigValue(u"Yetkilendirme"_s, mark, u"0"_s), u"0"_s);

        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Yetki Seviyeleri Devrede"_s, u"1"_s);
        admin.prepareModuleLevelColumns();
        QCOMPARE(sdm.ReadConfigValue(u"Yetkilendirme"_s, mark, u"0"_s), u"1"_s);
        for (const QString &c : { u"YETKISIOTEL"_s, u"YETKISIPOS"_s, u"YETKISIKVS"_s,
                 u"YETKISIPERSONEL"_s, u"YETKISIHALVEXA"_s })
            QCOMPARE(
                sdm.DB.scalar(u"SELECT "_s + c + u" FROM [USER] WHERE KODU='KASA'"_s).toInt(), 3);
        // Once marked it is not done again.
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE [USER] SET YETKISIPOS=NULL"_s));
        admin.prepareModuleLevelColumns();
        QVERIFY(sdm.DB.scalar(u"SELECT YETKISIPOS FROM [USER] WHERE KODU='KASA'"_s).isNull());
    }

    void storedForms_data() { vp::test::engineRows("rules"); }
    void storedForms()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        prepare(sdm);
        vp::UserAdmin admin(sdm);

        // A typed password is kept only as its salted hash.
        const QString stored = vp::UserAdmin::storedPassword(u"GIZLI1"_s);
        QVERIFY(vp::isUserPasswordHash(stored));
        QVERIFY(!stored.contains(u"GIZLI1"_s));
        QVERIFY(stored != vp::UserAdmin::storedPassword(u"GIZLI1"_s));
        QVERIFY(vp::verifyUserPassword(stored, false, u"GIZLI1"_s));
        QVERIFY(!vp::verifyUserPassword(stored, false, u"gizli1"_s));
        // However a value reaches the row, only a hash is saved.
        QCOMPARE(vp::UserAdmin::storedPasswordValue(stored), stored);
        QCOMPARE(vp::UserAdmin::storedPasswordValue(QString()), QString());
        const QString typed = vp::UserAdmin::storedPasswordValue(u"ACIK1"_s);
        QVERIFY(vp::isUserPasswordHash(typed));
        QVERIFY(vp::verifyUserPassword(typed, false, u"ACIK1"_s));

        // Calendar sources: the other users by name; the text holds their ids.
        addUser(sdm, u"ZEKI"_s, 1, false);
        addUser(sdm, u"ALI"_s, 1, false);
        addUser(sdm, u"CAN"_s, 1, false);
        const int ali = sdm.DB.scalar(u"SELECT USERID FROM [USER] WHERE KODU='ALI'"_s).toInt();
        const int zeki = sdm.DB.scalar(u"SELECT USERID FROM [USER] WHERE KODU='ZEKI'"_s).toInt();
        const auto others = admin.calendarCandidates(ali);
        QCOMPARE(others.size(), 2);
        QCOMPARE(others.first().second, u"CAN adı"_s);
        QCOMPARE(others.last().first, zeki);
        QCOMPARE(vp::UserAdmin::calendarSourceIds(u"3,12, 5,,x,3"_s), (QList<int> { 3, 12, 5 }));
        QCOMPARE(vp::UserAdmin::calendarSourceText({ 12, 5 }), u"12,5"_s);
        QCOMPARE(vp::UserAdmin::calendarSourceText({}), QString());

        // The hotel menu keeps the checked captions in the list's order.
        QCOMPARE(vp::UserAdmin::hotelMenuItems().size(), 14);
        const QString menu = vp::UserAdmin::hotelMenuText({ u"Banket"_s, u"Rezervasyon"_s });
        QCOMPARE(menu, u"Rezervasyon\r\nBanket"_s);
        QCOMPARE(
            vp::UserAdmin::hotelMenuChecked(menu), (QStringList { u"Rezervasyon"_s, u"Banket"_s }));
        QCOMPARE(vp::UserAdmin::hotelMenuChecked(u"Ön Kasa,Bilinmez,Servis"_s),
            (QStringList { u"Ön Kasa"_s, u"Servis"_s }));
    }
};

QTEST_GUILESS_MAIN(TstUserAdmin)
#include "tst_useradmin.moc"
