// The back-office folio work on SQLite and PostgreSQL: a spending card replaced with the
// person's credit kept, and every statement of the replacement made to fail in turn; a posting
// reversed once and the reversal's refusals; the free-menu toggle; the customer query by card
// and by number with the point-of-sale bill items; and the credit left on the field booked as
// revenue until the day's folio sums to 0; the reversal and the booking each broken at every
// statement in turn, and each run at several desks at once.
#include "core/loginstate.h"
#include "park/parkfolyo.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"
#include "tests/support/failingstatement.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;
using vp::test::engineRows;

namespace {

const QDate Day(2026, 7, 15);

QString n(qint64 v) { return QString::number(v); }

/// An open daily folio 100 with guests 1 (card 90000001, credit 60 left: 20 spent on
/// department 51, 100 loaded on 90, and 20 spent yesterday), 2 (90000002, -35, blocked, menu
/// taken) and 3 (90000004, spent as much as loaded); a closed folio 101 with guest 4 on
/// 90000003; the spending card range 90000000-90009999.
void seed(vp::test::ParkDayFixture &px)
{
    px.setStoredDate(Day);
    const QString d = px.day(Day);
    for (const char *row : { "'51', 'Bot', 'B', 'G51'", "'52', 'Safe', 'B', 'G51'",
             "'510', 'Bot2', 'B', 'G51'", "'79', 'Sahada', 'B', 'G51'",
             "'77', 'Sahada2', 'B', 'G51'", "'90', 'Nakit', 'A', 'G90'" })
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES (%1)"_s.arg(
            QString::fromLatin1(row)));
    px.exec(
        u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (100, 'I', 'TKARTGUN', %1)"_s.arg(
            d));
    px.exec(
        u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (101, 'O', 'TKARTGUN', %1)"_s.arg(
            d));
    const QList<std::tuple<int, int, const char *, const char *>> persons {
        { 1, 100, "90000001", "Ayşe" }, { 2, 100, "90000002", "Can" },
        { 3, 100, "90000004", "Ece" }, { 4, 101, "90000003", "Eski" }
    };
    for (const auto &[id, kno, card, name] : persons) {
        px.exec(u"INSERT INTO REZKISI (REZKISIID, SIRA, KNO, MKARTNO, AD, SOYAD, CITARIHI, "_s
                u"COUTTARIHI) VALUES (%1, %1, %2, '%3', N'%4', N'Yılmaz', %5, %5)"_s.arg(
                    n(id), n(kno), QString::fromLatin1(card), QString::fromUtf8(name), d));
        px.exec(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE, MENU, URUNFREE1, "_s
                u"URUNFREEKALAN1) VALUES (%1, %2, %3, 2, 1)"_s.arg(
                    n(id), id == 2 ? u"1"_s : u"0"_s, id == 2 ? u"-1"_s : u"1"_s));
    }
    px.exec(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) VALUES "_s
            u"(1, 'HARCAMA', 'NORMAL', '90000000', '90009999')"_s);
    const QList<std::tuple<int, const char *, double, int>> lines { { 1, "51", 20, 0 },
        { 1, "90", -100, 0 }, { 1, "51", 20, -1 }, { 2, "90", -35, 0 }, { 3, "51", 10, 0 },
        { 3, "90", -10, 0 } };
    int eno = 0;
    for (const auto &[person, dept, borc, dayOffset] : lines)
        px.exec(u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, ENO, RECID, KISINO, DEPT, "_s
                u"NOTE, BORC, DOVIZKODU, DOVIZTUTAR, IT) VALUES (100, 100, %1, '%2', %3, '1', "_s
                u"'%4', 'Satis', %5, 'TL', %5, 2)"_s.arg(px.day(Day.addDays(dayOffset)), n(++eno),
                    n(person), QString::fromLatin1(dept), QString::number(borc)));
    px.dm->ReadDepartmentCodesAndFees();
    px.messages().clear();
}

QString snapshot(vp::test::ParkDayFixture &px)
{
    QStringList parts;
    for (const QString &sql : { u"SELECT REZKISIID, MKARTNO FROM REZKISI ORDER BY REZKISIID"_s,
             u"SELECT KARTNO, TARIH, YETKILI, ACIKLAMA FROM KAYIPKART ORDER BY KAYIPKARTID"_s,
             u"SELECT RECID, DEPT, BORC, IADE, NOTE, FOLYONO FROM FOLYOISL ORDER BY COUNTER"_s,
             u"SELECT REZKISIID, MENU, BLOKE FROM REZKISIVIRODORA ORDER BY REZKISIID"_s,
             u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s })
        parts << px.rows(sql).join(u'\n');
    return parts.join(u"\n--\n"_s);
}

int counterOf(vp::test::ParkDayFixture &px, int person, const QString &dept, int dayOffset)
{
    return px.count(u"SELECT MIN(COUNTER) FROM FOLYOISL WHERE RECID=%1 AND DEPT='%2' AND "_s
                    u"TARIH=%3"_s.arg(n(person), dept, px.day(Day.addDays(dayOffset))));
}

QString balance(vp::test::ParkDayFixture &px, int person)
{
    return QString::number(Yuvarla2(
        px.value(u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID="_s + n(person)).toDouble()));
}

constexpr int Desks = 4;

/// A supervisor's desk on the seeded day, with the access code answered and the question
/// answered "No" (go on).
void prepareDesk(vp::test::Desk &d)
{
    d.dm->ReadDepartmentCodesAndFees();
    d.ui.passwordAnswer = u"1234"_s;
}

QHash<QString, vp::test::DeskOperation> deskOperations()
{
    return {
        { u"reverse"_s,
            [](vp::test::Desk &d) {
                prepareDesk(d);
                const bool done = ParkFolyo(*d.dm).IslemIade(d.args.value(u"counter"_s).toInt());
                d.report(u"result"_s, done ? u"reversed"_s : u"refused"_s);
            } },
        { u"balance"_s,
            [](vp::test::Desk &d) {
                prepareDesk(d);
                d.report(u"result"_s, n(FolyoBalans(*d.dm).SahadaKalanGeliriBas()));
            } },
    };
}

/// The desks' results, sorted, and their messages; "desk failed" when one did not end well.
QStringList deskResults(const QList<vp::test::DeskEnd> &ends, QStringList &messages)
{
    QStringList out;
    for (const vp::test::DeskEnd &e : ends) {
        if (!e.finished || e.exitCode != 0) {
            qWarning().noquote() << u"desk failed: "_s + e.lines.join(u'\n') + e.errors;
            return { u"desk failed"_s };
        }
        out << e.linesStartingWith(u"result"_s);
        messages << e.linesStartingWith(u"message"_s);
    }
    out.sort();
    return out;
}

} // namespace

class TstParkFolyo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"SEF"_s;
        vp::loginState().userName = u"Şef Bir"_s;
        vp::loginState().userId = 3;
        vp::loginState().rightLevel = 7;
    }

    // A lost card replaced: the person carries the new card with its postings, and so its
    // credit; the old card is filed as lost and is refused by the card check from then on.
    void replaceCard_data() { engineRows("replace card"); }
    void replaceCard()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        ParkFolyo folyo(*px.dm);
        bool done = false;
        VP_VERIFY_SQL(done = folyo.KartDegistir(1, u"90000009"_s, KayipKartNedeni));
        QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.rows(u"SELECT MKARTNO FROM REZKISI WHERE REZKISIID=1"_s),
            QStringList { u"90000009"_s });
        QCOMPARE(px.rows(u"SELECT KARTNO, TARIH, YETKILI, ACIKLAMA FROM KAYIPKART"_s),
            QStringList { u"90000001|2026-07-15|Şef Bir|Kayip Kart"_s });
        MusteriSorgula query(*px.dm);
        const MusteriBilgisi m = query.kartIle(u"90000009"_s);
        QCOMPARE(m.REZKISIID, 1);
        QCOMPARE(balance(px, 1), u"-60"_s);
        px.messages().clear();
        QVERIFY(!folyo.KartDegistir(2, u"90000001"_s, ManyetikBozukNedeni));
        QCOMPARE(px.messages().last(), u"90000001 nolu Kart Sistemde Tanımlı Değildir."_s);
    }

    // Cards that cannot replace the selected one: the change is refused with the reason and
    // nothing is written.
    void replaceCardRefused_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "held by another open guest")
                << u"90000004"_s << u"90000004 nolu Kart Başka Bir Misafirde Kullanımda."_s;
            vp::test::newEngineRow(e, "outside the card ranges")
                << u"80000001"_s << u"80000001 nolu Kart Sistemde Tanımlı Değildir."_s;
            vp::test::newEngineRow(e, "wrong length")
                << u"9000001"_s << u"9000001 nolu Kart Sistemde Tanımlı Değildir."_s;
            vp::test::newEngineRow(e, "empty") << u"  "_s << QString();
        }
    }
    void replaceCardRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, card);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        const QString before = snapshot(px);
        ParkFolyo folyo(*px.dm);
        QVERIFY(!folyo.KartDegistir(1, card, KayipKartNedeni));
        QCOMPARE(px.messages().value(px.messages().size() - 1), message);
        QCOMPARE(snapshot(px), before);
        // A card held only on a closed folio is free.
        QVERIFY(folyo.KartDegistir(1, u"90000003"_s, KayipKartNedeni));
    }

    // Each statement of the replacement made to fail in turn leaves the database as it was,
    // with "İşlem Durduruldu." and the error told.
    void replaceCardFailing_data() { engineRows("replace card failing"); }
    void replaceCardFailing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        const QString before = snapshot(px);
        ParkFolyo folyo(*px.dm);
        QStringList writesFailed;
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < 50);
            bool done = false;
            bool fired = false;
            QString failed;
            px.messages().clear();
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    done = folyo.KartDegistir(1, u"90000009"_s, KayipKartNedeni);
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            if (done) {
                if (!fired)
                    break;
                // A statement the replacement can do without (a setting read on the way): the
                // change went through; it is taken back for the next round.
                px.exec(u"UPDATE REZKISI SET MKARTNO='90000001' WHERE REZKISIID=1"_s);
                px.exec(u"DELETE FROM KAYIPKART"_s);
                continue;
            }
            QVERIFY(fired);
            if (failed.startsWith(u"UPDATE"_s) || failed.startsWith(u"INSERT"_s)) {
                writesFailed << failed.section(u' ', 0, 2);
                QVERIFY(px.messages().join(u'\n').startsWith(u"İşlem Durduruldu.\r"_s));
            }
            QCOMPARE(snapshot(px), before);
        }
        QCOMPARE(
            writesFailed, (QStringList { u"UPDATE REZKISI SET"_s, u"INSERT INTO KAYIPKART"_s }));
        QCOMPARE(px.rows(u"SELECT MKARTNO FROM REZKISI WHERE REZKISIID=1"_s),
            QStringList { u"90000009"_s });
    }

    // A posting of 20 on department 51 of today is reversed by a row of -20 marked "D"; the
    // same posting is not reversed twice, and the reversal itself is not reversed.
    void reverse_data() { engineRows("reverse"); }
    void reverse()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.sdm().WriteConfigValue(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, u"1234"_s);
        px.core.ui.passwordAnswers = { u"1234"_s };
        px.core.ui.answers = { false };
        ParkFolyo folyo(*px.dm);
        const int p = counterOf(px, 1, u"51"_s, 0);
        bool done = false;
        VP_VERIFY_SQL(done = folyo.IslemIade(p));
        QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(
            px.core.ui.passwordPrompts, QStringList { u"Folyo Islem İade Şifrenizi Giriniz"_s });
        QCOMPARE(px.messages(), QStringList { u"İşlem İade Edilecektir. Vazgeçilsin mi?"_s });
        QCOMPARE(px.rows(u"SELECT RECID, ENO, DEPT, BORC, DOVIZTUTAR, IADE, YETKILI, NOTE, "_s
                         u"FOLYONO, TARIH FROM FOLYOISL WHERE RECID=1 AND DEPT='51' "_s
                         u"ORDER BY COUNTER"_s),
            (QStringList { u"1|1|51|20|20|-|-|Satis|100|2026-07-15"_s,
                u"1|3|51|20|20|-|-|Satis|100|2026-07-14"_s,
                u"1|1|51|-20|-20|D|Şef Bir|Satis|100|2026-07-15"_s }));
        const int copy = px.count(u"SELECT MAX(COUNTER) FROM FOLYOISL"_s);
        const QString after = snapshot(px);

        px.messages().clear();
        px.core.ui.passwordAnswers = { u"1234"_s };
        px.core.ui.answers = { false };
        QVERIFY(!folyo.IslemIade(p));
        QCOMPARE(px.messages(), QStringList { u"Bu İşlem Daha Önce İade Edilmiş."_s });
        px.messages().clear();
        QVERIFY(!folyo.IslemIade(copy));
        QCOMPARE(px.messages(), QStringList { u"İade İşlemi Tekrar İade Edilemez."_s });
        QCOMPARE(snapshot(px), after);
    }

    // The reversal's refusals: nothing is written, and only the refusals after the checks ask
    // for the code.
    void reverseRefused_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("posting");
        QTest::addColumn<QString>("departments");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("giveUp");
        QTest::addColumn<QString>("message");
        const QString ok = u"1234"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "yesterday")
                << u"yesterday"_s << QString() << ok << false
                << u"Sadece Günlük Kayıtlarda İşlem Yapabilirsiniz!."_s;
            vp::test::newEngineRow(e, "credit loading")
                << u"credit"_s << QString() << ok << false
                << u"Sadece '50','51','52','60' Departmanlarına İade Yapılabilir."_s;
            vp::test::newEngineRow(e, "department matched exactly")
                << u"today"_s << u"'510','52'"_s << ok << false
                << u"Sadece '510','52' Departmanlarına İade Yapılabilir."_s;
            vp::test::newEngineRow(e, "invoiced") << u"invoiced"_s << QString() << ok << false
                                                  << u"İşlem Faturalandırılmış İade Edilemez!."_s;
            vp::test::newEngineRow(e, "wrong access code")
                << u"today"_s << QString() << u"9999"_s << false
                << u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s;
            vp::test::newEngineRow(e, "given up") << u"today"_s << QString() << ok << true
                                                  << u"İşlem İade Edilecektir. Vazgeçilsin mi?"_s;
        }
    }
    void reverseRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, posting);
        QFETCH(QString, departments);
        QFETCH(QString, typed);
        QFETCH(bool, giveUp);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.sdm().WriteConfigValue(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, u"1234"_s);
        if (!departments.isEmpty())
            px.sdm().WriteConfigValue(IadeDepartmanBolumu, IadeDepartmanAnahtari, departments);
        int p = counterOf(px, 1, u"51"_s, 0);
        if (posting == u"yesterday"_s)
            p = counterOf(px, 1, u"51"_s, -1);
        else if (posting == u"credit"_s)
            p = counterOf(px, 1, u"90"_s, 0);
        else if (posting == u"invoiced"_s)
            px.exec(u"UPDATE FOLYOISL SET FATID=7 WHERE COUNTER="_s + n(p));
        const QString before = snapshot(px);
        px.core.ui.passwordAnswers = { typed };
        px.core.ui.answers = { giveUp };
        ParkFolyo folyo(*px.dm);
        QVERIFY(!folyo.IslemIade(p));
        QCOMPARE(px.messages().value(px.messages().size() - 1), message);
        const bool asked = message.startsWith(u"Bu İşlemi"_s) || giveUp;
        QCOMPARE(px.core.ui.passwordPrompts.size(), asked ? 1 : 0);
        if (!giveUp)
            QVERIFY(!px.messages().contains(u"İşlem İade Edilecektir. Vazgeçilsin mi?"_s));
        QCOMPARE(snapshot(px), before);
    }

    // The reversal is one row or none: each statement it runs made to fail in turn leaves the
    // folio as it was, and once nothing fails the posting is reversed once.
    void reverseFailing_data() { engineRows("reverse failing"); }
    void reverseFailing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.sdm().WriteConfigValue(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, u"1234"_s);
        px.core.ui.passwordAnswer = u"1234"_s;
        const int p = counterOf(px, 1, u"51"_s, 0);
        // The folio and the cards; the key counter is not the reversal's.
        const auto folio = [&px] { return snapshot(px).section(u"\n--\n"_s, 0, -2); };
        const QString before = folio();
        ParkFolyo folyo(*px.dm);
        QStringList writesFailed;
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < 60);
            bool done = false;
            bool fired = false;
            QString failed;
            px.messages().clear();
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    done = folyo.IslemIade(p);
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            if (!fired) {
                QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
                break;
            }
            if (done) {
                // A statement the reversal can do without (a setting read on the way): it went
                // through; taken back for the next round.
                px.exec(u"DELETE FROM FOLYOISL WHERE IADE='D'"_s);
                continue;
            }
            if (failed.startsWith(u"INSERT"_s) || failed.startsWith(u"UPDATE"_s))
                writesFailed << failed.section(u' ', 0, 2);
            QCOMPARE(folio(), before);
        }
        QCOMPARE(writesFailed, QStringList { u"INSERT INTO FOLYOISL"_s });
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE IADE='D'"_s), 1);
        QCOMPARE(balance(px, 1), u"-80"_s);
    }

    // Four supervisors reversing the same posting at once: one reversal, the others told it was
    // reversed; the guest's folio then sums to the credit less the reversed spending.
    void reverseAtDesks_data() { engineRows("reverse at desks"); }
    void reverseAtDesks()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.sdm().WriteConfigValue(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, u"1234"_s);
        const int p = counterOf(px, 1, u"51"_s, 0);
        QList<vp::test::DeskStart> desks;
        for (int i = 0; i < Desks; ++i) {
            desks << vp::test::deskOn(px.core, i, u"reverse"_s, { { u"counter"_s, p } });
            // Each statement slowed, so that the desks pass their first checks together.
            desks.last().pauseMs = 5;
        }
        QStringList messages;
        const QStringList r = deskResults(vp::test::runDesks(desks), messages);
        QCOMPARE(r, (QStringList { u"refused"_s, u"refused"_s, u"refused"_s, u"reversed"_s }));
        QCOMPARE(messages.count(u"Bu İşlem Daha Önce İade Edilmiş."_s), Desks - 1);
        QCOMPARE(px.rows(u"SELECT RECID, DEPT, BORC, DOVIZTUTAR FROM FOLYOISL WHERE IADE='D'"_s),
            QStringList { u"1|51|-20|-20"_s });
        QCOMPARE(balance(px, 1), u"-80"_s);
    }

    // The free menu toggled twice gives the first value back; a wrong code changes nothing.
    void freeMenu_data() { engineRows("free menu"); }
    void freeMenu()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.sdm().WriteConfigValue(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, u"1234"_s);
        ParkFolyo folyo(*px.dm);
        auto menu = [&px] {
            return px.rows(u"SELECT MENU FROM REZKISIVIRODORA WHERE REZKISIID=1"_s).value(0);
        };
        px.core.ui.passwordAnswers = { u"1234"_s, u"1234"_s, u"0000"_s };
        px.core.ui.answers = { true, true };
        QVERIFY(folyo.FreeMenuDegistir(1));
        QCOMPARE(menu(), u"-1"_s);
        QVERIFY(folyo.FreeMenuDegistir(1));
        QCOMPARE(menu(), u"1"_s);
        QVERIFY(!folyo.FreeMenuDegistir(1));
        QCOMPARE(menu(), u"1"_s);
        // The right code but the question declined: nothing changes.
        px.core.ui.passwordAnswers = { u"1234"_s };
        px.core.ui.answers = { false };
        px.messages().clear();
        QVERIFY(!folyo.FreeMenuDegistir(1));
        QCOMPARE(menu(), u"1"_s);
        QCOMPARE(px.messages(),
            QStringList { u"Free Menü Konumu tersine çevrilecektir.\nAlınmış Menü, Alınmamış;\n"_s
                          u"Alınmamış Menü, Alınmış Yapılacaktır.\n\nEmin misiniz?"_s });
        QCOMPARE(px.core.ui.passwordPrompts.value(0), u"Menü Durum Değiştir Şifrenizi Giriniz"_s);
    }

    // The customer query: a guest by card with today's entry card, the menu and block texts
    // and the bill items of the point-of-sale system beside the folio lines; a card that no
    // open folio holds gives an empty guest; a person number that is no number or no person is
    // refused; the block lifted.
    void customerQuery_data() { engineRows("customer query"); }
    void customerQuery()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        VP_VERIFY_SQL(ensureFolyoViews(px.sdm(), u"79"_s));
        px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, KARTNO, GKARTNO, KISI) VALUES "_s
                u"(%1, %1, '90000002', '10000002', 1)"_s.arg(px.day(Day)));
        px.exec(u"INSERT INTO STOK (STOKID, KODU, ADI) VALUES (7, 'K1', N'Kola')"_s);
        px.exec(u"INSERT INTO FISARSIV (FISCOUNTER, TARIH, MUSKARTNO, KSAATI, DEPKODU, TUTAR) "_s
                u"VALUES (5001, %1, '90000002', %1, '52', 7.5)"_s.arg(px.day(Day)));
        px.exec(u"INSERT INTO QMUH_ADISYONISLEM (FISCOUNTER, STOKID, ADET, NFIYAT) VALUES "_s
                u"(5001, 7, 2, 7.5)"_s);
        px.exec(u"INSERT INTO QMUH_ADISYONISLEM (FISCOUNTER, STOKID, ADET, NFIYAT) VALUES "_s
                u"(5001, 7, -1, 7.5)"_s);
        // The point-of-sale system's posting of the bill, twice on the folio: one row per bill.
        for (int i = 0; i < 2; ++i)
            px.exec(u"INSERT INTO FOLYOISL (FOLYONO, TARIH, RECID, DEPT, BORC, ADISYON) VALUES "_s
                    u"(100, %1, 2, '52', 7.5, 5001)"_s.arg(px.day(Day)));

        MusteriSorgula q(*px.dm);
        MusteriBilgisi m = q.kartIle(u"90000002"_s);
        QCOMPARE(m.REZKISIID, 2);
        QCOMPARE(m.AD, u"Can"_s);
        QCOMPARE(m.girisKart, u"10000002"_s);
        QCOMPARE(m.menu, u"Menü Almış"_s);
        QCOMPARE(m.bloke, u"Blokeli"_s);
        QCOMPARE(m.URUNFREE[0], 2);
        QCOMPARE(m.URUNFREEKALAN[0], 1);
        QStringList detail
            = px.rows(u"SELECT KARTNO, IADE, DEPKODU, DEPARTMANADI, FISCOUNTER, URUNADI, "_s
                      u"ACIKLAMA, ADET, BIRIMFIYAT, TUTAR, DOVIZKODU, DOVIZTUTAR, AD "_s
                      u"FROM QAQ_POS_FOLYOISL WHERE REZKISIID=2"_s);
        detail.sort();
        QCOMPARE(detail,
            (QStringList { u"90000002|E|52|Safe|5001|Kola|-|-1|7.5|-7.5|TL|-7.5|Can"_s,
                u"90000002||52|Safe|5001|Kola|-|2|7.5|15|TL|15|Can"_s,
                u"90000002||90|Nakit|-|-|Satis|-|-|-35|TL|-35|Can"_s }));
        QCOMPARE(px.rows(q.detaySql(2)).size(), 3);

        m = q.kartIle(u"90000003"_s);
        QCOMPARE(m.REZKISIID, 0);
        QCOMPARE(m.AD, QString());
        px.messages().clear();
        for (const QString &typed : { u"abc"_s, u"99"_s, u"1.5"_s }) {
            QVERIFY(!q.kisiIle(typed, m));
            QCOMPARE(m.REZKISIID, 0);
        }
        QCOMPARE(px.messages(), QStringList(3, u"RezKisiID Sistemde Tanımlı Değildir."_s));
        QVERIFY(q.kisiIle(u" 2 "_s, m));
        QCOMPARE(m.MKARTNO, u"90000002"_s);
        QCOMPARE(m.girisKart, u"10000002"_s);
        q.blokeKaldir(2);
        QCOMPARE(q.kartIle(u"90000002"_s).bloke, QString());
    }

    // The day's balance is booked whole or not at all: each of its statements made to fail in
    // turn leaves the folio as it was.
    void fieldBalanceFailing_data() { engineRows("balance-failing"); }
    void fieldBalanceFailing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        // The folio and the cards; the key counter may move on (a number left unused is no
        // posting).
        const auto postings = [&px] { return snapshot(px).section(u"\n--\n"_s, 0, -2); };
        const QString before = postings();
        FolyoBalans b(*px.dm);
        int writesFailed = 0;
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < 80);
            int posted = 0;
            bool fired = false;
            QString failed;
            px.messages().clear();
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    posted = b.SahadaKalanGeliriBas();
                } catch (...) {
                    posted = 0;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            if (!fired) {
                QCOMPARE(posted, 2);
                break;
            }
            if (posted > 0) {
                // A statement the booking can do without: it went through; taken back.
                px.exec(u"DELETE FROM FOLYOISL WHERE NOTE='Oto.Sahada Kalan'"_s);
                continue;
            }
            if (failed.startsWith(u"INSERT"_s) || failed.startsWith(u"UPDATE"_s))
                ++writesFailed;
            QCOMPARE(postings(), before);
        }
        QVERIFY(writesFailed >= 2);
    }

    // The day's balance: the guest with 35 left gets 35 posted on the left-on-the-field
    // department, the guests at 0 or in debt nothing; the folio then sums to 0 for them, and a
    // second run posts nothing. The department is the setting's, in the view too.
    void fieldBalance_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("dept");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "default department") << QString();
            vp::test::newEngineRow(e, "department of the setting") << u"77"_s;
        }
    }
    void fieldBalance()
    {
        QFETCH(QString, engine);
        QFETCH(QString, dept);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        if (!dept.isEmpty()) {
            px.sdm().WriteConfigValue(
                u"Departman Kodlari"_s, u"Departman Kodu Sahada Kalan Geliri"_s, dept);
            px.dm->ReadDepartmentCodesAndFees();
        }
        const QString used = dept.isEmpty() ? u"79"_s : dept;
        FolyoBalans b(*px.dm);
        int posted = 0;
        VP_VERIFY_SQL(posted = b.SahadaKalanGeliriBas());
        QCOMPARE(posted, 2);
        QCOMPARE(px.rows(u"SELECT RECID, DEPT, BORC, DOVIZKODU, DOVIZTUTAR, NOTE, KISINO, "_s
                         u"CARIID, FOLYONO, FATID, IADE FROM FOLYOISL WHERE NOTE='Oto.Sahada "_s
                         u"Kalan' ORDER BY RECID"_s),
            (QStringList { u"1|%1|60|TL|60|Oto.Sahada Kalan|1|-1|100|-|-"_s.arg(used),
                u"2|%1|35|TL|35|Oto.Sahada Kalan|1|-1|100|-|-"_s.arg(used) }));
        QCOMPARE(px.rows(u"SELECT KNO, REZKISIID, KARTNO, HARCAMA, SAHADAKALAN, ODEME, BAKIYE, "_s
                         u"FATURA FROM qAQ_GUNLUK_FOLYO_BALANS ORDER BY REZKISIID"_s),
            (QStringList { u"100|1|90000001|100|60|-100|0|0"_s, u"100|2|90000002|35|35|-35|0|0"_s,
                u"100|3|90000004|10|0|-10|0|0"_s }));
        QCOMPARE(b.SahadaKalanGeliriBas(), 0);
    }

    // Four desks booking the day's balance at once: the credit left is booked once, by one
    // desk; the others find nothing left, and every guest's folio sums to 0.
    void fieldBalanceAtDesks_data() { engineRows("balance at desks"); }
    void fieldBalanceAtDesks()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        // The list screen has read its view before its command is pressed.
        VP_VERIFY_SQL(ensureFolyoViews(px.sdm(), u"79"_s));
        QList<vp::test::DeskStart> desks;
        for (int i = 0; i < Desks; ++i) {
            desks << vp::test::deskOn(px.core, i, u"balance"_s);
            desks.last().pauseMs = 5;
        }
        QStringList messages;
        const QStringList r = deskResults(vp::test::runDesks(desks), messages);
        QCOMPARE(r, (QStringList { u"0"_s, u"0"_s, u"0"_s, u"2"_s }));
        QCOMPARE(messages, QStringList());
        QCOMPARE(px.rows(u"SELECT RECID, BORC FROM FOLYOISL WHERE NOTE='Oto.Sahada Kalan' "_s
                         u"ORDER BY RECID"_s),
            (QStringList { u"1|60"_s, u"2|35"_s }));
        QCOMPARE(px.rows(u"SELECT REZKISIID, BAKIYE FROM qAQ_GUNLUK_FOLYO_BALANS "_s
                         u"ORDER BY REZKISIID"_s),
            (QStringList { u"1|0"_s, u"2|0"_s, u"3|0"_s }));
    }
};

VP_TEST_MAIN_WITH_DESKS(TstParkFolyo, deskOperations)
#include "tst_parkfolyo.moc"
