// The login check in its order: first user, refusals with their texts, groups, module rules,
// branches, the access log, hashed passwords and the password change.
#include "core/login.h"
#include "core/loginstate.h"
#include "core/passwordscramble.h"
#include "core/sqlquote.h"
#include "core/userpassword.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the login against tables built for each case and compares four things: the outcome, the
// messages shown, the shared login state and the rows left behind. A case creates the tables,
// inserts its users and settings, then calls prepare() and beginShow() before the first check();
// only the password change does without those two calls. Settings altered between logins are
// followed by another beginShow(). What a login grants lands in vp::loginState(), one object for
// the whole program, so it has to be cleared between cases.
struct LoginFixtureTables
{
    static void create(TFSDM &sdm)
    {
        for (const vp::TableDef &t : { vp::tables::users(), vp::tables::subeler(),
                 vp::tables::erisim(), vp::tables::otel(), vp::tables::mesaj() })
            vp::ensureTable(sdm.DB, t);
    }
};

// Reads a single number, be it a count or a column such as SUBEID. A value that does not convert
// to a number comes back as 0.
int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }

// Inserts an ordinary user with level 3, no group, POS 1 and branch 1. An empty password is stored
// as NULL, any other as its hash. The extra columns and values are pasted in as they stand, so
// each must begin with a comma, agree in number and bring its own quotes: ", GRUBU" goes with ",
// 'KASA'".
void addUser(TFSDM &sdm, const QString &code, const QString &password,
    const QString &extraColumns = {}, const QString &extraValues = {})
{
    sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU, POS, SUBEID"_s
        + extraColumns + u") VALUES ('"_s + code + u"', 'Ad "_s + code + u"', "_s
        + (password.isEmpty() ? u"NULL"_s : SqlQuote(vp::hashUserPassword(password)))
        + u", 3, 0, 1, 1"_s + extraValues + u')');
}

} // namespace

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. Without it the refusals
    // would find the user code and level of an earlier login and fail their checks for an empty
    // state.
    void init() { vp::loginState().reset(); }

    void firstUserMustSetAPassword_data() { vp::test::engineRows("login"); }
    // The user table starts empty, so the first code tried becomes the first user. The check
    // creates the user and the group GENEL but logs nobody in until a password is set.
    void firstUserMustSetAPassword()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginFixtureTables::create(sdm);
        vp::Login login(sdm, true);
        login.prepare();
        QCOMPARE(login.beginShow(QString()), QString());

        // The password stays empty: the attempt only has to bring the code that is to become the
        // first user. The same attempt is used again below with a password filled in.
        vp::LoginAttempt a { u"S"_s, QString(), QString(), {}, false };
        vp::LoginResult r = login.check(a);
        QCOMPARE(r.outcome, vp::LoginResult::MustSetPassword);
        QVERIFY(!vp::loginState().loggedIn);
        QVERIFY(fx.ui.messages.contains(u"İlk Kullanıcı Kodu S Olarak Eklenmiştir !"_s));
        QCOMPARE(
            count(sdm,
                u"SELECT COUNT(*) FROM [USER] WHERE KODU='GENEL' AND YGRUBU=1 AND YETKISI=7"_s),
            1);
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM [USER] WHERE KODU='S' AND GRUBU='GENEL'"_s), 1);
        // Asking again adds nobody.
        QCOMPARE(login.check(a).outcome, vp::LoginResult::MustSetPassword);
        // The two rows are the group GENEL and the user S, both from the first check.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM [USER]"_s), 2);

        // The attempt carries the first entry of the new password and the argument carries its
        // repetition. GIZLI1 against GIZLI2 is stopped and must store nothing, or the matching
        // call after it would find a password already set.
        a.password = u"GIZLI1"_s;
        QCOMPARE(login.setFirstPassword(a, u"GIZLI2"_s).outcome, vp::LoginResult::Stopped);
        r = login.setFirstPassword(a, u"GIZLI1"_s);
        QCOMPARE(r.outcome, vp::LoginResult::LoggedIn);
        const vp::LoginState &s = vp::loginState();
        QVERIFY(s.loggedIn);
        QCOMPARE(s.userCode, u"S"_s);
        QCOMPARE(s.rightsCode, u"GENEL"_s);
        // Level 7 is that of the GENEL row, which the user reaches through GRUBU.
        QCOMPARE(s.rightLevel, 7);
        QCOMPARE(s.language, u"tr"_s);
        QVERIFY(QDir(s.userFolder).exists());
        // Kept for a second comparison: the refused call further down must leave exactly this
        // value in the row.
        const QString stored
            = sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='S'"_s).toString();
        QVERIFY(vp::isUserPasswordHash(stored));
        QVERIFY(!stored.contains(u"GIZLI1"_s));
        // Once a password exists, the first-password road is closed.
        a.password = u"BASKA"_s;
        // Both entries agree here, so a mismatch cannot be what stops the call; the password
        // already stored is.
        QCOMPARE(login.setFirstPassword(a, u"BASKA"_s).outcome, vp::LoginResult::Stopped);
        QCOMPARE(sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='S'"_s).toString(), stored);
        // Access rows: one per user id, "A" after the login.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM ERISIM WHERE STATU='A'"_s), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Every case is repeated for each engine, and the engine's name in front keeps the row
        // names distinct.
        for (const QString &e : vp::test::testEngines()) {
            const QByteArray p = e.toLatin1() + '/';
            QTest::newRow(p + "wrong code tr")
                << e << true << u"YOK"_s << u"A"_s << u"Kullanıcı Kodu Hatalı !"_s;
            QTest::newRow(p + "wrong code en")
                << e << false << u"YOK"_s << u"A"_s << u"Wrong User Code !"_s;
            // KASA exists in the user table, but as a group row. It must be answered like an
            // unknown code.
            QTest::newRow(p + "group is no user")
                << e << true << u"KASA"_s << QString() << u"Kullanıcı Kodu Hatalı !"_s;
            QTest::newRow(p + "wrong password tr")
                << e << true << u"ALI"_s << u"YANLIS"_s << u"Kullanıcı Şifresi Hatalı !"_s;
            QTest::newRow(p + "wrong password en")
                << e << false << u"ALI"_s << u"YANLIS"_s << u"Wrong User Password !"_s;
            // The password K1 is right, so the closed account alone causes the refusal. The text
            // is the Turkish one although the row asks for English.
            QTest::newRow(p + "closed") << e << false << u"KAPALI"_s << u"K1"_s
                                        << u"Kullanıcının Sisteme Girişi Kapatılmış"_s;
            // Code and password are both right here; the refusal comes from the module rule.
            QTest::newRow(p + "module")
                << e << true << u"VELI"_s << u"V1"_s << u"Bu Programa Giriş İzniniz Yok!."_s;
            QTest::newRow(p + "empty code")
                << e << true << QString() << u"A"_s << u"Kullanıcı Kodunu Giriniz"_s;
        }
    }
    // Every row gets the same users and settings, and only the attempt and the language differ. A
    // refusal must give its one message and leave the login state untouched.
    void refusals()
    {
        QFETCH(QString, engine);
        QFETCH(bool, turkish);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginFixtureTables::create(sdm);
        addUser(sdm, u"ALI"_s, u"A1"_s);
        addUser(sdm, u"KAPALI"_s, u"K1"_s, u", PASIF"_s, u", 1"_s);
        // A group without the entry flag: its members may not enter this program.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, YETKISI, YGRUBU, POS) VALUES ('KASA', 'Kasa', 5, 1, 0)"_s));
        // addUser gives VELI a POS of 1, so his refusal can only come from the 0 of his group
        // KASA.
        addUser(sdm, u"VELI"_s, u"V1"_s, u", GRUBU"_s, u", 'KASA'"_s);
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Giris Sinirlamasi Devrede"_s, u"1"_s);
        // The entry flags were prepared already, so the group's 0 stands.
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"_s, u"1"_s);
        vp::Login login(sdm, turkish);
        login.prepare();
        login.beginShow(QString());
        // Messages from preparing and showing the screen are dropped, since the list is compared
        // as a whole below and may hold only the refusal.
        fx.ui.messages.clear();

        const vp::LoginResult r = login.check({ code, password, QString(), {}, false });
        QCOMPARE(r.outcome, vp::LoginResult::Stopped);
        QCOMPARE(r.message, message);
        QCOMPARE(fx.ui.messages, QStringList { message });
        const vp::LoginState &s = vp::loginState();
        QVERIFY(!s.loggedIn);
        QCOMPARE(s.userCode, QString());
        QCOMPARE(s.rightLevel, 0);
    }

    void groupLevelsBranchesAndOldPasswords_data() { vp::test::engineRows("login"); }
    // Follows several users through one database. The order matters: the access rows counted near
    // the end are the sum of all the screens and logins before them.
    void groupLevelsBranchesAndOldPasswords()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginFixtureTables::create(sdm);
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (4, 'AQ', 'Aquapark')"_s));
        // The group holds 5 in YETKISI and 2 in YETKISIPOS while its member AYSE holds 1, so the
        // level found after a login tells which row and which column it was read from.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, YETKISI, YETKISIPOS, YGRUBU, POS) VALUES ('KASA', 'Kasa', 5, 2, 1, 1)"_s));
        // Stored before hashes: one in clear, one scrambled; both are replaced at the login.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, SIFRESI, GRUBU, YETKISI, YGRUBU, SUBEID, DIL) "
            u"VALUES ('AYSE', 'Ayşe', 'ESKI', 'KASA', 1, 0, 4, 'EN')"_s));
        // CAN has no group, so his own level 4 counts. Branch 99 has no row in SUBELER, and
        // SIFRESIFRELI 1 marks the password as scrambled.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, SIFRESI, SIFRESIFRELI, YETKISI, YGRUBU, SUBEID) "
            u"VALUES ('CAN', 'Can', "_s
            + SqlQuote(ScramblePassword(u"C1"_s)) + u", 1, 4, 0, 99)"_s));
        vp::Login login(sdm, false);
        login.prepare();
        login.beginShow(QString());
        // The language is read from the user's row before anyone has logged in.
        QCOMPARE(login.languageOfUser(u"AYSE"_s), u"EN"_s);

        QCOMPARE(login.check({ u"AYSE"_s, u"ESKI"_s, u"EN"_s, {}, false }).outcome,
            vp::LoginResult::LoggedIn);
        // A reference, not a copy: the checks after each later login see the new values through
        // it.
        const vp::LoginState &s = vp::loginState();
        QCOMPARE(s.rightsCode, u"KASA"_s);
        QCOMPARE(s.rightLevel, 5);
        QCOMPARE(s.language, u"EN"_s);
        QVERIFY(s.notTurkish);
        QCOMPARE(s.branchId, u"4"_s);
        QCOMPARE(s.branchName, u"Aquapark"_s);
        // The database object must carry the same branch as the login state.
        QCOMPARE(sdm.DB.eSUBEID, u"4"_s);
        QVERIFY(vp::isUserPasswordHash(
            sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='AYSE'"_s).toString()));
        QVERIFY(sdm.DB.eUserCode.startsWith(u"AYSE ("_s));
        // The module's own level column once module levels are on.
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Yetki Seviyeleri Devrede"_s, u"1"_s);
        login.beginShow(QString());
        // ESKI now has to match the hash that replaced the clear text at the login before.
        QCOMPARE(login.check({ u"AYSE"_s, u"ESKI"_s, QString(), {}, false }).outcome,
            vp::LoginResult::LoggedIn);
        // Still the group's row, but now its YETKISIPOS of 2 instead of the 5 in YETKISI.
        QCOMPARE(s.rightLevel, 2);
        QCOMPARE(login.check({ u"AYSE"_s, u"ESKI2"_s, QString(), {}, false }).outcome,
            vp::LoginResult::Stopped);

        // A scrambled value logs in once with its clear form; a missing branch leaves SUBEID alone.
        sdm.WriteConfigValue(
            u"Yetkilendirme"_s, u"Modul Bazinda Yetki Seviyeleri Devrede"_s, u"0"_s);
        login.beginShow(QString());
        // The stored scrambled text typed in as the password must not open the account; only C1,
        // its clear form, does.
        QCOMPARE(login.check({ u"CAN"_s, ScramblePassword(u"C1"_s), QString(), {}, false }).outcome,
            vp::LoginResult::Stopped);
        QCOMPARE(login.check({ u"CAN"_s, u"C1"_s, QString(), {}, false }).outcome,
            vp::LoginResult::LoggedIn);
        QCOMPARE(s.rightLevel, 4);
        // Also shows that branch 4 of the login before does not linger in the state.
        QCOMPARE(s.branchId, QString());
        QCOMPARE(count(sdm, u"SELECT SUBEID FROM [USER] WHERE KODU='CAN'"_s), 99);
        // The mark has to go together with the scrambled value. Left at 1, it would describe the
        // new hash wrongly, and the login repeated below covers that.
        QCOMPARE(
            count(sdm, u"SELECT COUNT(*) FROM [USER] WHERE KODU='CAN' AND SIFRESIFRELI=0"_s), 1);
        QCOMPARE(login.check({ u"CAN"_s, u"C1"_s, QString(), {}, false }).outcome,
            vp::LoginResult::LoggedIn);
        // One access row per user id: the first screen's (no user yet), Ayşe's, marked "P" when
        // the screen showed again, and Can's after the login.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM ERISIM"_s), 3);
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM ERISIM WHERE STATU='P'"_s), 2);
        // The join proves that the one open row belongs to CAN and not merely that one exists.
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM ERISIM E INNER JOIN [USER] U ON U.USERID = E.USERID "
                     u"WHERE E.STATU='A' AND U.KODU='CAN'"_s),
            1);

        // A group whose row is gone grants nothing: not the user's own level either.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, SIFRESI, GRUBU, YETKISI, YGRUBU) "
                           u"VALUES ('DENIZ', 'Deniz', "_s
                + SqlQuote(vp::hashUserPassword(u"D1"_s)) + u", 'SILINDI', 7, 0)"_s));
        login.beginShow(QString());
        QCOMPARE(login.check({ u"DENIZ"_s, u"D1"_s, QString(), {}, false }).outcome,
            vp::LoginResult::LoggedIn);
        // The login itself succeeds and the missing group's code is kept, yet the level is 0
        // although DENIZ has 7 in his own row.
        QCOMPARE(s.rightsCode, u"SILINDI"_s);
        QCOMPARE(s.rightLevel, 0);
    }

    void defaultLanguageAndTemporaryPassword_data() { vp::test::engineRows("login"); }
    void defaultLanguageAndTemporaryPassword()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginFixtureTables::create(sdm);
        addUser(sdm, u"ALI"_s, u"GECICI"_s);
        vp::Login login(sdm, true);
        login.prepare();
        login.beginShow(QString());
        // The language name TURKISH is reduced to the code "tr".
        vp::LoginResult r = login.check({ u"ALI"_s, u"GECICI"_s, u"TURKISH"_s, {}, false });
        QCOMPARE(r.outcome, vp::LoginResult::LoggedIn);
        QVERIFY(!r.mustChangePassword);
        QCOMPARE(vp::loginState().language, u"tr"_s);

        // The setting holds a hash of the temporary password. ALI's own password is the same word,
        // so he still gets in but is told to change it.
        sdm.WriteConfigValue(u"Login"_s, u"Gecici Sifre"_s, vp::hashUserPassword(u"GECICI"_s));
        // The default language wins over the choice made at the login: TR is asked for below and
        // EN results.
        sdm.WriteConfigValue(u"Sistem"_s, u"Varsayilan Program Dili"_s, u"EN"_s);
        login.beginShow(QString());
        fx.ui.messages.clear();
        r = login.check({ u"ALI"_s, u"GECICI"_s, u"TR"_s, {}, false });
        QCOMPARE(r.outcome, vp::LoginResult::LoggedIn);
        QVERIFY(r.mustChangePassword);
        QVERIFY(
            fx.ui.messages.contains(u"Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."_s));
        QCOMPARE(vp::loginState().language, u"EN"_s);
        QVERIFY(vp::loginState().notTurkish);

        // Enter in the user-code field only moves on.
        QCOMPARE(login.check({ u"ALI"_s, QString(), QString(), {}, true }).outcome,
            vp::LoginResult::MoveToPassword);
    }

    void passwordChange_data() { vp::test::engineRows("login"); }
    // Each refused call has just one thing wrong, so its message can be tied to that cause.
    // Nothing may be stored by them, because the last call still needs the old password ESKI.
    void passwordChange()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoginFixtureTables::create(sdm);
        addUser(sdm, u"ALI"_s, u"ESKI"_s);
        vp::Login login(sdm, true);
        sdm.WriteConfigValue(u"Login"_s, u"Aylik Sifre Degistirmek Zorunlu"_s, u"1"_s);

        QVERIFY(!login.changePassword(u"ALI"_s, u"ESKI"_s, u"YENI"_s, u"YEN"_s).changed);
        QVERIFY(fx.ui.messages.last().startsWith(u"Girdiğiniz yeni şifre"_s));
        QVERIFY(!login.changePassword(u"YOK"_s, u"ESKI"_s, u"YENI"_s, u"YENI"_s).changed);
        QCOMPARE(fx.ui.messages.last(), u"Kullanıcı kodu geçersiz!"_s);
        QVERIFY(!login.changePassword(u"ALI"_s, u"HATALI"_s, u"YENI"_s, u"YENI"_s).changed);
        QCOMPARE(fx.ui.messages.last(), u"Eski şifreniz hatalı!"_s);
        // The answer given to the confirmation question. A no leaves the password as it was,
        // although all the entries are right.
        fx.ui.answers = { false };
        QVERIFY(!login.changePassword(u"ALI"_s, u"ESKI"_s, u"YENI"_s, u"YENI"_s).changed);
        fx.ui.answers = { true };
        QVERIFY(login.changePassword(u"ALI"_s, u"ESKI"_s, u"YENI"_s, u"YENI"_s).changed);
        QCOMPARE(fx.ui.messages.last(), u"Şifreniz başarı ile değiştirildi."_s);
        const QString stored
            = sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='ALI'"_s).toString();
        QVERIFY(vp::verifyUserPassword(stored, false, u"YENI"_s));
        QVERIFY(!vp::verifyUserPassword(stored, false, u"ESKI"_s));
        // With the monthly change required, a successful change is noted under a key made of the
        // date and the user. The fallback "0" would show that no note was written.
        QCOMPARE(sdm.ReadConfigValue(u"Login"_s,
                     vp::Login::MonthlyPasswordKey(QDate::currentDate(), u"ALI"_s), u"0"_s),
            u"1"_s);
        // The same month of two years must give different keys, or a change made in March 2026
        // would still count in March 2027.
        QVERIFY(vp::Login::MonthlyPasswordKey(QDate(2026, 3, 1), u"ALI"_s)
            != vp::Login::MonthlyPasswordKey(QDate(2027, 3, 1), u"ALI"_s));
    }
};

QTEST_GUILESS_MAIN(TstLogin)
#include "tst_login.moc"
