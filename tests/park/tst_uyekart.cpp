// Member cards on SQLite and PostgreSQL: the first card of an active member with its day card
// row, season-folio person and park record and the card printer started on it (a program of
// the test's own, run without a shell); the refusals with nothing written; every statement of
// the first card made to fail in turn; a reprint on a new number; the member's photo as bytes
// through the dataset; and the member check at the gate with its messages.
#include "core/loginstate.h"
#include "park/uyekart.h"
#include "park/uyelik.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/support/failingstatement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;
using vp::test::engineRows;

namespace {

const QDate Day(2026, 7, 15);

QString n(qint64 v) { return QString::number(v); }

/// The entry-sale day with the member card range 55000000-55009999 and an active "VIP"
/// membership of a main member (Ali Kaya) and a spouse; the member numbers in `lines`.
void seed(vp::test::ParkDayFixture &px, QList<int> &lines)
{
    px.setStoredDate(Day);
    vp::test::seedEntrySales(px.sdm(), *px.dm);
    px.exec(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) VALUES "_s
            u"(20, 'GIRIS', 'UYELIK', '55000000', '55009999')"_s);
    px.exec(u"INSERT INTO PUYEGRUP (PUYEGRUPID, PUYEGRUP, PUYETIPIID) VALUES (2, 'VIP', 1)"_s);
    px.sdm().WriteConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31.10.2026"_s);
    px.dm->ReadSeasonAndRateSettings();
    Uyelikler u(*px.dm);
    UyelikKaydi m = u.yeni();
    m.ADI = u"Ali"_s;
    m.SOYADI = u"Kaya"_s;
    m.PUYEGRUPID = 2;
    m.ES = 1;
    QVERIFY(u.kaydet(m));
    QVERIFY(u.UyeKartlariOlustur(m.PUYEMID));
    QVERIFY(u.OdemeAlAktifEt(m.PUYEMID, nullptr));
    for (const QString &r : px.rows(u"SELECT PUYENO FROM PUYE ORDER BY KISINO"_s))
        lines << r.toInt();
    px.exec(u"UPDATE PUYE SET ADI=N'Ayşe', SOYADI=N'Kaya' WHERE KISINO=2"_s);
    px.messages().clear();
}

QString snapshot(vp::test::ParkDayFixture &px)
{
    QStringList parts;
    for (const QString &sql :
        { u"SELECT GIRISKARTID, KARTNO, GIRISID, PUYENO, ILKTARIH, SONTARIH, IPTALKARTNO, GIRDI "_s
          u"FROM GIRISKART ORDER BY 1"_s,
            u"SELECT REZKISIID, KNO, SIRA, MKARTNO FROM REZKISI ORDER BY 1"_s,
            u"SELECT REZKISIID, GIRISID, PUYENO FROM REZKISIVIRODORA ORDER BY 1"_s,
            u"SELECT PUYENO, KARTNO, BASILDI, PRESIMID FROM PUYE ORDER BY 1"_s,
            u"SELECT PRESIMID, PUYENO FROM PRESIM ORDER BY 1"_s })
        parts << px.rows(sql).join(u'\n');
    return parts.join(u"\n--\n"_s);
}

} // namespace

class TstUyeKart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    /// A card printer of the test's own: it writes its arguments, one a line, to a file.
    QString printer()
    {
        const QString path = m_dir.filePath(u"kartbas.sh"_s);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.out.tmp\"\n"
                    "mv \"$0.out.tmp\" \"$0.out\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QFile::remove(path + u".out"_s);
        return path;
    }
    QStringList printed(const QString &program)
    {
        QFile f(program + u".out"_s);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userName = u"Kasa Bir"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // The first card: the member's day card row, the season-folio person (one above the
    // folio's largest SIRA) with its park record, the line printed, and the card printer of the
    // settings started with the card in its arguments; a second print is refused.
    void firstCard_data() { engineRows("first card"); }
    void firstCard()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        const QString program = printer();
        px.sdm().WriteConfigValue(KartBasimBolumu, KartBasimProgramiAnahtari, program);
        px.sdm().WriteConfigValue(
            KartBasimBolumu, KartBasimParametreleriAnahtari, u"--kart %KARTNO% \"tek; kart\""_s);
        const int season = dmState().SezonFolyoKno;
        QVERIFY(season > 0);
        const int sira
            = px.count(u"SELECT ISNULL(MAX(SIRA),0) FROM REZKISI WHERE KNO="_s + n(season)) + 1;
        UyeKarti k(*px.dm);
        bool done = false;
        VP_VERIFY_SQL(done = k.KartBas(lines[0], u"55000001"_s));
        QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.messages(), QStringList { program + u" 55000001"_s });
        const QString p = n(lines[0]);
        QCOMPARE(px.rows(u"SELECT KARTNO, GIRISID, PUYENO, KISI, ILKTARIH, SONTARIH FROM "_s
                         u"GIRISKART WHERE PUYENO="_s
                     + p),
            QStringList { u"55000001|-%1|%1|1|2026-07-15|2026-10-31"_s.arg(p) });
        QCOMPARE(px.rows(u"SELECT K.KNO, K.SIRA, K.MKARTNO, K.PFOLYOTURID, K.AD, K.SOYAD, "_s
                         u"K.KYAPAN, K.CITARIHI, K.COUTTARIHI, V.GIRISID, V.PUYENO, "_s
                         u"V.PFOLYOTURID, CASE WHEN V.GIRISKARTID = G.GIRISKARTID THEN 1 "_s
                         u"ELSE 0 END FROM REZKISI K INNER JOIN REZKISIVIRODORA V ON "_s
                         u"V.REZKISIID = K.REZKISIID INNER JOIN GIRISKART G ON G.PUYENO = "_s
                         u"V.PUYENO WHERE V.PUYENO="_s
                     + p),
            QStringList {
                u"%1|%2|55000001|4|Ali|Kaya|Kasa Bir|2026-07-15|2026-07-15|-%3|%3|4|1"_s.arg(
                    n(season), n(sira), p) });
        QCOMPARE(px.rows(u"SELECT BASILDI, KARTNO FROM PUYE WHERE PUYENO="_s + p),
            QStringList { u"1|55000001"_s });
        QTRY_COMPARE(
            printed(program), (QStringList { u"--kart"_s, u"55000001"_s, u"tek; kart"_s }));

        const QString after = snapshot(px);
        px.messages().clear();
        QVERIFY(!k.KartBas(lines[0], u"55000002"_s));
        QCOMPARE(px.messages(), QStringList { u"Kart Basılmış."_s });
        QCOMPARE(snapshot(px), after);
    }

    // Cards and lines the first card refuses, with the reason and nothing written.
    void firstCardRefused_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("candidate");
        QTest::addColumn<QString>("message");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "spending card")
                << u"90000005"_s << false << u"90000005 nolu Kart Türü Üyelik Değildir."_s;
            vp::test::newEngineRow(e, "entry card")
                << u"10000005"_s << false << u"10000005 nolu Kart Türü Üyelik Değildir."_s;
            vp::test::newEngineRow(e, "no range")
                << u"56000001"_s << false << u"56000001 nolu Kart Sistemde Tanımlı Değildir."_s;
            vp::test::newEngineRow(e, "held by the spouse")
                << u"55000009"_s << false << u"55000009 nolu Kart Başka Bir Üyeye Verilmiş."_s;
            vp::test::newEngineRow(e, "candidate")
                << u"55000001"_s << true << u"Sadece AKTİF Durumunda Kullanılabilir."_s;
        }
    }
    void firstCardRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, card);
        QFETCH(bool, candidate);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        px.exec(u"UPDATE PUYE SET KARTNO='55000009' WHERE PUYENO="_s + n(lines[1]));
        if (candidate)
            px.exec(u"UPDATE PUYE SET DURUM='ADAY'"_s);
        const QString before = snapshot(px);
        UyeKarti k(*px.dm);
        QStringList started;
        k.baslat = [&started](const QString &, const QStringList &a) {
            started << a;
            return true;
        };
        QVERIFY(!k.KartBas(lines[0], card));
        QCOMPARE(px.messages().value(px.messages().size() - 1), message);
        QCOMPARE(snapshot(px), before);
        QVERIFY(started.isEmpty());
    }

    // Each statement of the first card made to fail in turn leaves the database as it was.
    void firstCardFailing_data() { engineRows("first card failing"); }
    void firstCardFailing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        const QString before = snapshot(px);
        UyeKarti k(*px.dm);
        int starts = 0;
        k.baslat = [&starts](const QString &, const QStringList &) { return ++starts > 0; };
        QSet<QString> writesFailed;
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < 100);
            bool done = false;
            bool fired = false;
            QString failed;
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    done = k.KartBas(lines[0], u"55000001"_s);
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            if (done && !fired)
                break;
            if (done) {
                // A setting read on the way that the card can do without (the printer's, read
                // once the card is written): taken back for the next round.
                QVERIFY2(failed.contains(u" CONFIG"_s), qPrintable(failed));
                const QString p = n(lines[0]);
                px.exec(u"DELETE FROM REZKISI WHERE REZKISIID IN (SELECT REZKISIID FROM "_s
                        u"REZKISIVIRODORA WHERE PUYENO="_s
                    + p + u')');
                px.exec(u"DELETE FROM REZKISIVIRODORA WHERE PUYENO="_s + p);
                px.exec(u"DELETE FROM GIRISKART WHERE PUYENO="_s + p);
                px.exec(u"UPDATE PUYE SET BASILDI=0, KARTNO=NULL WHERE PUYENO="_s + p);
                starts = 0;
                continue;
            }
            const QString w = failed.section(u' ', 0, 2).remove(u'[').remove(u']');
            if (w.startsWith(u"INSERT"_s) || w.startsWith(u"UPDATE"_s))
                writesFailed << w;
            QVERIFY2(snapshot(px) == before, qPrintable(failed));
            QCOMPARE(starts, 0);
        }
        for (const QString &w : { u"INSERT INTO GIRISKART"_s, u"INSERT INTO REZKISI"_s,
                 u"INSERT INTO REZKISIVIRODORA"_s, u"UPDATE PUYE SET"_s })
            QVERIFY2(writesFailed.contains(w),
                qPrintable(QStringList(writesFailed.values()).join(u", "_s)));
        QCOMPARE(starts, 1);
    }

    // A reprint on a new number: the member's card, person and today's day card row move to
    // it and the old number is kept as IPTALKARTNO; the printer gets the new number. A reprint
    // without a new number prints the card again.
    void reprint_data() { engineRows("reprint"); }
    void reprint()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        UyeKarti k(*px.dm);
        QStringList started;
        k.baslat = [&started](const QString &, const QStringList &a) {
            started << a;
            return true;
        };
        QVERIFY(k.KartBas(lines[0], u"55000001"_s));
        QVERIFY(k.TekrarKartBas(lines[0], true, u"55000002"_s));
        QVERIFY(k.TekrarKartBas(lines[0], false, QString()));
        const QString p = n(lines[0]);
        QCOMPARE(px.rows(u"SELECT KARTNO, IPTALKARTNO FROM GIRISKART WHERE PUYENO="_s + p),
            QStringList { u"55000002|55000001"_s });
        QCOMPARE(px.rows(u"SELECT K.MKARTNO FROM REZKISI K INNER JOIN REZKISIVIRODORA V ON "_s
                         u"V.REZKISIID = K.REZKISIID WHERE V.PUYENO="_s
                     + p),
            QStringList { u"55000002"_s });
        QCOMPARE(started, (QStringList { u"55000001"_s, u"55000002"_s, u"55000002"_s }));
        px.exec(u"UPDATE PUYE SET DURUM='ADAY' WHERE PUYENO="_s + p);
        px.messages().clear();
        QVERIFY(!k.TekrarKartBas(lines[0], true, u"55000003"_s));
        QCOMPARE(px.messages(), QStringList { u"Sadece AKTİF Durumunda Kullanılabilir."_s });
    }

    // The photo's bytes (zero bytes and all) are written through the dataset and read back
    // unchanged; a second photo replaces the first in the member's own row.
    void photo_data() { engineRows("photo"); }
    void photo()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7 % 256));
        UyeKarti k(*px.dm);
        int id = 0;
        VP_VERIFY_SQL(id = k.ResimKaydet(lines[0], bytes));
        QVERIFY(id > 0);
        QCOMPARE(k.Resim(lines[0]), bytes);
        QCOMPARE(px.rows(u"SELECT PRESIMID, PUYENO FROM PRESIM"_s),
            QStringList { n(id) + u'|' + n(lines[0]) });
        const QByteArray second = QByteArray(bytes).replace(0, 3, QByteArray("\0\1\2", 3));
        VP_VERIFY_SQL(QCOMPARE(k.ResimKaydet(lines[0], second), id));
        QCOMPARE(k.Resim(lines[0]), second);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PRESIM"_s), 1);
        QCOMPARE(k.Resim(lines[1]), QByteArray());
    }

    // The member check: a member card of an active member shows the member and photo and
    // marks today's day card row as entered; a member who passed the gate at 10:15 is told so
    // and the row stays; other cards are refused.
    void memberCheck_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("gsaat");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("girdi");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "member")
                << u"55000001"_s << QString() << true << QString() << u"-1"_s;
            vp::test::newEngineRow(e, "passed the gate")
                << u"55000001"_s << u"10:15"_s << true << u"Üye Giriş Yapmış. Giriş Saati:10:15"_s
                << u"1"_s;
            vp::test::newEngineRow(e, "spending card")
                << u"90000001"_s << QString() << false << u"Kart Tipi Üyelik Değildir."_s << u"-"_s;
            vp::test::newEngineRow(e, "no member")
                << u"55000007"_s << QString() << false << u"Üye Kaydı Bulunamadı"_s << u"-"_s;
        }
    }
    void memberCheck()
    {
        QFETCH(QString, engine);
        QFETCH(QString, card);
        QFETCH(QString, gsaat);
        QFETCH(bool, shown);
        QFETCH(QString, message);
        QFETCH(QString, girdi);
        VP_PARK_DAY_FIXTURE(px, engine);
        QList<int> lines;
        VP_VERIFY_SQL(seed(px, lines));
        UyeKarti k(*px.dm);
        k.baslat = [](const QString &, const QStringList &) { return true; };
        QVERIFY(k.KartBas(lines[0], u"55000001"_s));
        k.ResimKaydet(lines[0], QByteArray("resim"));
        px.exec(u"UPDATE PUYE SET MESLEK=N'Mühendis', KANGRUBU='A+', EVADRES0=N'Lara', "_s
                u"EVIL=N'Antalya', DTARIHI=%1 WHERE PUYENO=%2"_s.arg(
                    px.day(QDate(1980, 5, 4)), n(lines[0])));
        if (!gsaat.isEmpty())
            px.exec(u"UPDATE GIRISKART SET GSAAT='%1', GIRDI=1"_s.arg(gsaat));
        px.messages().clear();
        UyeKartBilgisi m;
        QCOMPARE(UyeKartKontrol(*px.dm, card, m), shown);
        QCOMPARE(px.messages(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(px.rows(u"SELECT GIRDI FROM GIRISKART WHERE KARTNO='55000001'"_s),
            QStringList { girdi == u"-"_s ? u"-"_s : girdi });
        if (shown) {
            QCOMPARE(m.PUYENO, lines[0]);
            QCOMPARE(m.ADI + u' ' + m.SOYADI, u"Ali Kaya"_s);
            QCOMPARE(m.MESLEK, u"Mühendis"_s);
            QCOMPARE(m.KANGRUBU, u"A+"_s);
            QCOMPARE(m.DTARIHI, u"04.05.1980"_s);
            QCOMPARE(m.EVADRES, u"Lara Antalya"_s);
            QCOMPARE(m.resim, QByteArray("resim"));
        } else {
            QCOMPARE(m.PUYENO, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TstUyeKart)
#include "tst_uyekart.moc"
