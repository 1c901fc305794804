// The settings commands, the settings editor's saves, and the log viewer's put-back of deleted
// records and its masking of passwords.
#include "core/logviewer.h"
#include "core/settingseditor.h"
#include "core/sqlquote.h"
#include "tests/core/settingssupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using vp::test::LoggedRow;

// Both texts are compared in full by several tests. The second one is a prefix, to which the
// reason for the failure is added.
const QString noRight = u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s;
const QString notRestored = u"Silinen kayıt tabloya tekrar eklenemedi. Nedeni : "_s;

// For COUNT queries; a NULL result counts as 0.
int count(TCorvanaDB &db, const QString &sql) { return db.scalar(sql).toInt(); }

} // namespace

// Works on the functions behind the screens, with no window opened: a hook takes the place of the
// editor, and queued answers take the place of the password dialog. The tests then look at what
// was shown to the user and at what the tables hold.
class TstSettingsEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // The commands ask for the system password, open the editor modally on their rows through
    // the screens' opener and empty the settings cache when it closes.
    void settingsCommands_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("computer");
        QTest::addColumn<bool>("accepted");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "program") << false << true;
            vp::test::newEngineRow(e, "computer") << true << true;
            vp::test::newEngineRow(e, "refused") << false << false;
        }
    }
    // The cache holds 1 while the table holds 2, so the last read tells whether the command
    // emptied the cache. It must do so after the editor closes, and not at all when the password
    // is refused.
    void settingsCommands()
    {
        QFETCH(QString, engine);
        QFETCH(bool, computer);
        QFETCH(bool, accepted);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The system password is itself a setting; what is typed in the dialog is compared with
        // this value.
        VP_VERIFY_SQL(sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"GIZLI"_s));
        // Stores the default and puts it in the cache, before the table is changed behind it.
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"1"_s), u"1"_s);
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='2' WHERE KEYNAME='Ayar'"_s));

        // Keeps the arguments of one opening, so they can be checked after the command has
        // returned.
        struct Call
        {
            QString className;
            int mode;
            bool modal;
            QString filter;
        };
        QList<Call> calls;
        sdm.setFormOpenHook([&](const QString &c, int mode, bool modal, const QString &filter) {
            calls << Call { c, mode, modal, filter };
            // The editor's own reads while it is open still come from the cache.
            return 1;
        });
        // The dialog is confirmed in both cases and only the typed text differs, so the refusal
        // comes from the comparison with the stored password.
        fx.ui.passwords << qMakePair(true, accepted ? u"GIZLI"_s : u"YANLIS"_s);
        computer ? sdm.EditComputerSettings() : sdm.EditProgramSettings();

        QCOMPARE(fx.ui.captions, QStringList { u"Please Enter System Password"_s });
        if (!accepted) {
            QVERIFY(calls.isEmpty());
            QCOMPARE(fx.ui.messages, QStringList { noRight });
            // A refused command leaves the cache alone: the read still gives 1.
            QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"1"_s), u"1"_s);
            return;
        }
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].className, u"TFConfig"_s);
        QCOMPARE(calls[0].mode, 0);
        QVERIFY(calls[0].modal);
        const QString program = vp::programIdentity().programName;
        QCOMPARE(calls[0].filter,
            computer ? vp::computerSettingsFilter(program, sdm.GetLocalComputerName())
                     : u"PROGNAME='"_s + program + u"'"_s);
        // The filter the editor gets leaves out the rows of other programs (and, for the
        // workstation, the sections of no computer).
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                     "VALUES ('BASKA','Genel','Ayar','9')"_s));
        // Runs the filter as SQL instead of only comparing its text. The section "Genel" belongs
        // to no computer, so the workstation gets 0 rows; the program gets all rows but the one
        // just inserted for BASKA.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM CONFIG WHERE "_s + calls[0].filter),
            computer ? 0 : count(sdm.DB, u"SELECT COUNT(*) FROM CONFIG"_s) - 1);
        // The cached 1 is gone and the 2 in the table is read.
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"1"_s), u"2"_s);
    }

    // The workstation's rows: its name and "-" at the start of the section, wildcards in the
    // name matching only themselves.
    void computerFilter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("computer");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "plain") << u"KASA1"_s;
            vp::test::newEngineRow(e, "underscore") << u"KASA_1"_s;
            vp::test::newEngineRow(e, "percent") << u"KA%1"_s;
            vp::test::newEngineRow(e, "quote") << u"KA'1"_s;
        }
    }
    void computerFilter()
    {
        QFETCH(QString, engine);
        QFETCH(QString, computer);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The sections are chosen to catch a loose pattern. With _ as a wildcard KASA_1 would also
        // find KASAX1, with % as one KA%1 would also find KASA1 and KAXX1, and without the "-"
        // KASA1 would also find KASA10.
        const QStringList sections = { u"KASA1-Yazici"_s, u"KASA10-Yazici"_s, u"KASA_1-Yazici"_s,
            u"KASAX1-Yazici"_s, u"KA%1-Yazici"_s, u"KAXX1-Yazici"_s, u"KA'1-Yazici"_s };
        for (const QString &s : sections) {
            // The same sections are stored for a second program, so a filter that forgot the
            // program name would find two rows.
            for (const QString &program : { u"P1"_s, u"P2"_s })
                VP_VERIFY_SQL(sdm.DB.execute(
                    u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ("_s
                    + SqlQuote(program) + u","_s + SqlQuote(s) + u",'K','V')"_s));
        }
        QStringList found;
        // The lambda lets the query and the reading of its rows stand as one expression inside the
        // macro.
        VP_VERIFY_SQL([&] {
            QSqlQuery q = sdm.DB.query(u"SELECT SECTIONSTR FROM CONFIG WHERE "_s
                + vp::computerSettingsFilter(u"P1"_s, computer));
            while (q.next())
                found << q.value(0).toString();
        }());
        // Exactly one of the fourteen rows is left: the computer's own section under P1.
        QCOMPARE(found, QStringList { computer + u"-Yazici"_s });
    }

    // A saved row reaches the cache at once; a renamed row's old entry goes.
    void savesReachTheCache_data() { vp::test::engineRows("cache"); }
    // settingsRowPosted() takes the old section and key, then the new ones and the value. It
    // touches the cache only; the tests change the table themselves, as the editor's save would
    // have done.
    void savesReachTheCache()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"1"_s), u"1"_s);
        vp::settingsRowPosted(sdm, u"Genel"_s, u"Ayar"_s, u"Genel"_s, u"Ayar"_s, u"2"_s);
        // The table still holds 1 at this point, so the 2 can only come from the cache.
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"1"_s), u"2"_s);
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET KEYNAME='Ayar2', VALUESTR='3'"_s));
        // A rename has two effects: the new name gets the value 3, and the entry under the old
        // name goes. If that stayed, the last read would give 2 instead of its default 5.
        vp::settingsRowPosted(sdm, u"Genel"_s, u"Ayar"_s, u"Genel"_s, u"Ayar2"_s, u"3"_s);
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar2"_s, u"x"_s), u"3"_s);
        // The old name is read from the table again, where it is missing: its default is stored.
        QCOMPARE(sdm.ReadConfigValue(u"Genel"_s, u"Ayar"_s, u"5"_s), u"5"_s);
    }

    // A deleted record comes back with its logged values, each written by its field's type.
    void restoreDeletedRecord_data() { vp::test::engineRows("restore"); }
    // Goes the whole way from a logged deletion back to the row, then tries it a second time. The
    // LOG text holds only strings, so the checks go through the column types one by one to show
    // that each was turned back correctly.
    void restoreDeletedRecord()
    {
        QFETCH(QString, engine);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoggedRow logged;
        // Leaves a deleted TGERIAL record behind and returns its LOG entry: the operation, the
        // table name and the content.
        VP_VERIFY_SQL(logged = vp::test::deletedRow(sdm));
        QCOMPARE(logged.operation, u"SIL"_s);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TGERIAL"_s), 0);

        // One answer is queued for each call, as each asks for the password. No system password is
        // stored in this test, and the empty text is accepted.
        fx.ui.passwords << qMakePair(true, QString());
        QVERIFY(vp::restoreDeletedRecord(sdm, logged.operation, logged.table, logged.content));
        QCOMPARE(fx.ui.messages, QStringList { u"Silinen kayıt tabloya tekrar eklendi."_s });
        QSqlQuery q;
        VP_VERIFY_SQL(
            q = sdm.DB.query(
                u"SELECT KAYITID, KODU, AKTIF, TARIH, SAAT, TUTAR, ACIKLAMA FROM TGERIAL"_s));
        QVERIFY(q.next());
        // The record returns under its old key and not a newly numbered one. That is why the
        // second attempt collides.
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), u"Ağaç"_s);
        // "True" of a switch is written as 1.
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
        // The time-only value lost its zero date and came back as the time.
        QCOMPARE(q.value(4).toDateTime().time(), QTime(14, 5));
        QCOMPARE(q.value(5).toDouble(), 12.5);
        // Only the first ":" of a line separates the name.
        QCOMPARE(q.value(6).toString(), u"a:b"_s);

        // Twice: the key is taken, the server's reason is shown and nothing changes.
        fx.ui.messages.clear();
        // The first answer was used up by the first call.
        fx.ui.passwords << qMakePair(true, QString());
        QVERIFY(!vp::restoreDeletedRecord(sdm, logged.operation, logged.table, logged.content));
        QCOMPARE(fx.ui.messages.size(), 1);
        // Only the start is compared, because the reason after it comes from the server and
        // differs between engines.
        QVERIFY2(fx.ui.messages[0].startsWith(notRestored), qPrintable(fx.ui.messages[0]));
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TGERIAL"_s), 1);
    }

    // What is not a deleted record of a table, or is not allowed, puts nothing back.
    void restoreRefusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("message");
        for (const QString &e : vp::test::testEngines()) {
            // An empty content column stands for the content really logged, so these rows fail for
            // the reason they name and not for an unreadable record.
            vp::test::newEngineRow(e, "edit-row")
                << u"YENILE"_s << u"TGERIAL"_s << QString() << true
                << u"Sadece Silinen LOG kayıtları için kullanılabilir."_s;
            vp::test::newEngineRow(e, "password-refused")
                << u"SIL"_s << u"TGERIAL"_s << QString() << false << noRight;
            // The name is checked as a table name before it gets into a statement; the user sees
            // it back in the message.
            vp::test::newEngineRow(e, "table-name")
                << u"SIL"_s << u"TGERIAL; DROP TABLE LOG"_s << QString() << true
                << notRestored + u"Geçersiz tablo adı: TGERIAL; DROP TABLE LOG"_s;
            // Fields are parted by \r and the name is padded before its ":". 31 February is
            // refused with the field named, instead of being moved to a day in March or left out.
            vp::test::newEngineRow(e, "bad-date")
                << u"SIL"_s << u"TGERIAL"_s << u"KAYITID     : 8\rTARIH       : 31.02.2024\r"_s
                << true << notRestored + u"'31.02.2024' geçerli bir tarih değil (TARIH)"_s;
            // YOK is no column of the table and KODU has no value, so both lines drop out and no
            // field is left to insert.
            vp::test::newEngineRow(e, "nothing-to-write")
                << u"SIL"_s << u"TGERIAL"_s << u"YOK         : 1\rKODU        :\r"_s << true
                << notRestored + u"Kayıt içeriğinde tabloya yazılacak alan yok"_s;
        }
    }
    void restoreRefusals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, operation);
        QFETCH(QString, table);
        QFETCH(QString, content);
        QFETCH(bool, password);
        QFETCH(QString, message);
        VP_EDITOR_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        LoggedRow logged;
        VP_VERIFY_SQL(logged = vp::test::deletedRow(sdm));
        fx.ui.passwords << qMakePair(password, QString());
        QVERIFY(!vp::restoreDeletedRecord(
            sdm, operation, table, content.isEmpty() ? logged.content : content));
        // Exactly one message: the first reason found ends the attempt.
        QCOMPARE(fx.ui.messages, QStringList { message });
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TGERIAL"_s), 0);
        // The LOG still has its single entry, so a refused attempt neither removes the record's
        // entry nor logs anything new.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM LOG"_s), 1);
    }

    // What the viewer shows of a LOG text: passwords of columns, settings and SQL masked.
    void maskedLogText_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        // Used in two roles below: as the text to be masked, and as the content that tells which
        // setting a change belongs to.
        const QString secretRow = u"CONFIGID    : 4\rSECTIONSTR  : MailServer\rKEYNAME     : "
                                  "Mail Şifresi\rVALUESTR    : gizli1\r"_s;
        QTest::newRow("setting-password")
            << u"CONFIG"_s << secretRow << QString()
            << u"CONFIGID    : 4\rSECTIONSTR  : MailServer\rKEYNAME     : Mail Şifresi\r"
               "VALUESTR    : ***\r"_s;
        // The title names no password; the section "Sistem" together with this key makes the value
        // secret.
        QTest::newRow("operation-password")
            << u"CONFIG"_s
            << u"SECTIONSTR  : Sistem\rKEYNAME     : SQL Goster\rVALUESTR    : 12\r"_s << QString()
            << u"SECTIONSTR  : Sistem\rKEYNAME     : SQL Goster\rVALUESTR    : ***\r"_s;
        // The counterpart of the rows above: in CONFIG it is the section and key that decide, so
        // an ordinary VALUESTR stays readable.
        QTest::newRow("plain-setting")
            << u"CONFIG"_s
            << u"SECTIONSTR  : Giris\rKEYNAME     : Doviz Kuru\rVALUESTR    : KUR3\r"_s << QString()
            << u"SECTIONSTR  : Giris\rKEYNAME     : Doviz Kuru\rVALUESTR    : KUR3\r"_s;
        // The change text names just the column VALUESTR, not the setting. Section and key are
        // therefore taken from the content, and both the old and the new value are masked.
        QTest::newRow("change-of-secret-setting") << u"CONFIG"_s << u"BP : VALUESTR:eski->yeni / "_s
                                                  << secretRow << u"BP : VALUESTR:***->*** / "_s;
        // In this form old and new value share one line, and a single *** replaces the whole of
        // it.
        QTest::newRow("edit-dump")
            << u"CONFIG"_s
            << u"SECTIONSTR  : Mail\rKEYNAME     : Mail Şifresi\rVALUESTR    : a\t--> b\r"_s
            << QString()
            << u"SECTIONSTR  : Mail\rKEYNAME     : Mail Şifresi\rVALUESTR    : ***\r"_s;
        // Outside CONFIG the column name decides, so SIFRESI is masked without a look at other
        // fields.
        QTest::newRow("password-column") << u"USER"_s << u"KODU        : A\rSIFRESI     : x1\r"_s
                                         << QString() << u"KODU        : A\rSIFRESI     : ***\r"_s;
        // The line ends have to survive the masking as they were: \n, \r\n, and none after the
        // last line.
        QTest::newRow("line-feeds")
            << u"USER"_s << u"KODU        : A\nSIFRESI     : x1\r\nADI         : B"_s << QString()
            << u"KODU        : A\nSIFRESI     : ***\r\nADI         : B"_s;
        // Masking goes field by field: the change of ADI next to the password stays visible.
        QTest::newRow("password-column-change")
            << u"USER"_s << u"BP : SIFRESI:x1->x2 / ADI:A->B / "_s << QString()
            << u"BP : SIFRESI:***->*** / ADI:A->B / "_s;
        // In SQL only the text between the quotes is replaced, so the statement keeps its form and
        // the condition on KODU can still be read.
        QTest::newRow("sql") << u"SQL"_s << u"UPDATE [USER] SET SIFRESI='x9' WHERE KODU='A'"_s
                             << QString() << u"UPDATE [USER] SET SIFRESI='***' WHERE KODU='A'"_s;
    }
    void maskedLogText()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QCOMPARE(vp::maskedLogText(table, text, content), shown);
    }

    // Only an entry of the kind "SQL" has a statement to hand to the designer; others give an
    // empty text even when their content looks like one. Double quotes around texts become single
    // quotes, the standard SQL form for a string.
    void designerSqlText()
    {
        QCOMPARE(vp::designerSqlText(u"SQL"_s, u"SELECT * FROM T WHERE A=\"x\""_s),
            u"SELECT * FROM T WHERE A='x'"_s);
        QCOMPARE(vp::designerSqlText(u"SIL"_s, u"SELECT 1"_s), QString());
    }
};

// Runs without a GUI application, which is enough because the screens are replaced by the hook and
// the queued answers.
QTEST_GUILESS_MAIN(TstSettingsEditor)
#include "tst_settingseditor.moc"
