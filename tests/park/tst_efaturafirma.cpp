// The registered e-invoice users: the user-list file and the replace of the list, each one
// transaction on every engine.
#include "core/setupdatabase.h"
#include "core/tabledefs.h"
#include "efvalidation.h"
#include "park/efaturafirma.h"
#include "tests/core/coresupport.h"
#include "tests/park/efaturafirmasupport.h"
#include "tests/support/failingstatement.h"
#include "tests/support/testdatabase.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;
using vp::park::EFaturaFirmaError;
using vp::park::EFaturaFirmaRecord;
using vp::park::FirmalarTransform;

namespace {

// Reads the whole table as one string per row, fields joined by a bar, so that a test can compare
// the table before and after a load with one QCOMPARE. The order by tax number, code and then ID
// keeps the result independent of how an engine stores rows. The ID itself is left out, so rows
// written again with new ids still compare equal. An empty code shows as two bars together, as in
// "22222222222||Beta Kişi".
QStringList rows(vp::sql::SqlConnection &c)
{
    QStringList out;
    QSqlQuery q = c.query(
        u"SELECT VDNO,KODU,UNVANI,TIPI,KAYITTARIHI FROM EFATURA_FIRMA ORDER BY VDNO,KODU,ID"_s);
    while (q.next())
        out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toDateTime().toString(u"yyyy-MM-dd HH:mm"_s) }
                   .join(u'|');
    return out;
}

// Brings the table to three known rows whatever it held before, because replaceFirmalar without a
// date replaces the entire list. It may therefore be called again within a test. Two of the rows
// share the tax number 1111111111 and differ in code, which shows what a load does when a number
// is already there twice.
void seed(vp::sql::SqlConnection &c)
{
    vp::ensureTable(c, vp::tables::setup::efaturaFirma());
    const QList<EFaturaFirmaRecord> old {
        { u"1111111111"_s, u"urn:mail:eski@a"_s, u"Eski A"_s, u"ozel"_s, QDate(2020, 1, 2) },
        { u"1111111111"_s, u"urn:mail:eski2@a"_s, u"Eski A"_s, u"ozel"_s, QDate(2020, 1, 2) },
        { u"3333333333"_s, u"urn:mail:c"_s, u"Cicek"_s, u"kamu"_s, QDate(2024, 3, 10) },
    };
    vp::park::replaceFirmalar(c, old);
}

// Two users that make three records: the first has two aliases, the second has none and still
// counts as one. Both registration times carry an hour, so the expected 00:00 in the results shows
// that just the date is kept.
QByteArray smallList()
{
    return userListXml({
        { u"1111111111"_s, u"Yeni A Ltd"_s, u"OZEL"_s, u"2021-05-06T08:09:10"_s,
            { u"urn:mail:a1"_s, u"urn:mail:a2"_s } },
        { u"22222222222"_s, u"Beta Kişi"_s, u"OZEL"_s, u"2019-12-31T23:59:59"_s, {} },
    });
}

} // namespace

// The slots with a _data partner run once per engine row; listIsValid and transform have none and
// run once.
class TstEFaturaFirma : public QObject
{
    Q_OBJECT

private slots:
    // The generated list is the revenue administration's format: valid against its schema.
    void listIsValid()
    {
        EfPackages packages;
        QString why;
        // Without the validation packages the schema cannot be checked, so the test is reported as
        // skipped with the reason instead of failing.
        if (!packages.prepare(&why))
            QSKIP(qPrintable(why));
        const QString xsd = packages.eFaturaXml(u"NewUserList.xsd"_s);
        QVERIFY(!xsd.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(u"users.xml"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(userListXml(manyUsers(1000)));
        // The checker opens the file by its name, so buffered bytes must be on disk before it
        // starts.
        out.close();
        const CheckResult r = packages.checkXsd(file, xsd);
        QVERIFY2(r.ran && r.passed, qPrintable(r.output));
    }

    // Into an empty table every record is inserted, one row per invoice alias, through the
    // transformation file beside the list.
    void loadIntoEmpty_data() { engineRows("empty"); }
    void loadIntoEmpty()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &c = fx.sdm->DBSetup;
        // The table is created here without seed, which would also put rows in it, and this test
        // needs it empty.
        vp::ensureTable(c, vp::tables::setup::efaturaFirma());
        // A list is loaded by tax number: without this index a load into a filled table reads
        // the whole table once per record.
        QVERIFY(c.indexExists(u"EFATURA_FIRMA"_s, u"IDX_EFATURA_FIRMA_VDNO"_s));
        const QList<UserListEntry> users = manyUsers(1000);
        QTemporaryDir dir;
        writeFile(dir.filePath(u"liste.xml"_s), userListXml(users));
        // The loader is given the path of the list alone; the transformation is found because it
        // lies in the same directory under this name.
        writeFile(dir.filePath(u"Firmalar.xtr"_s), firmalarXtr());
        QStringList progress;
        const int read = vp::park::loadFirmalarXmlFile(
            c, dir.filePath(u"liste.xml"_s), [&](const QString &t) { progress << t; });
        int expected = 0;
        // A user without aliases still makes one record, hence the lower bound of 1: aliases of 2,
        // 0 and 1 give 2 + 1 + 1 = 4. The type is spelled out because size() is a qsizetype and
        // the literal an int, which std::max cannot deduce together.
        for (const UserListEntry &u : users)
            expected += int(std::max<qsizetype>(1, u.aliases.size()));
        QCOMPARE(read, expected);
        QCOMPARE(c.scalar(u"SELECT COUNT(*) FROM EFATURA_FIRMA"_s).toInt(), expected);
        QCOMPARE(progress.last(), u"Aktarım bitti..."_s);
        // QStringList::contains compares whole entries, so the progress text must carry exactly
        // the first 182 characters of the title, no more.
        QVERIFY(progress.contains(u"Aktarılan : "_s + users[0].title.left(182)));

        // The second half starts from an empty table again, otherwise its records would meet the
        // rows of the first load. It reads from a device with the built-in transformation instead
        // of the file.
        c.execute(u"DELETE FROM EFATURA_FIRMA"_s);
        QBuffer buffer;
        buffer.setData(smallList());
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(vp::park::loadFirmalarXml(c, buffer, FirmalarTransform::userList()), 3);
        QCOMPARE(rows(c),
            QStringList({ u"1111111111|urn:mail:a1|Yeni A Ltd|OZEL|2021-05-06 00:00"_s,
                u"1111111111|urn:mail:a2|Yeni A Ltd|OZEL|2021-05-06 00:00"_s,
                u"22222222222||Beta Kişi|OZEL|2019-12-31 00:00"_s }));
    }

    // Into a filled table a tax number keeps one row, updated by each alias in turn; new tax
    // numbers are added and the others stay.
    void loadIntoFilled_data() { engineRows("filled"); }
    // The old list has 1111111111 twice. The new aliases a1 and a2 both go to the same one of
    // these rows, so it ends with a2, and the row with eski2 keeps its old values. 22222222222 is
    // added and 3333333333 is untouched: three rows become four.
    void loadIntoFilled()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &c = fx.sdm->DBSetup;
        seed(c);
        QBuffer buffer;
        buffer.setData(smallList());
        buffer.open(QIODevice::ReadOnly);
        VP_VERIFY_SQL(vp::park::loadFirmalarXml(c, buffer, FirmalarTransform::userList()));
        QCOMPARE(rows(c),
            QStringList({ u"1111111111|urn:mail:a2|Yeni A Ltd|OZEL|2021-05-06 00:00"_s,
                u"1111111111|urn:mail:eski2@a|Eski A|ozel|2020-01-02 00:00"_s,
                u"22222222222||Beta Kişi|OZEL|2019-12-31 00:00"_s,
                u"3333333333|urn:mail:c|Cicek|kamu|2024-03-10 00:00"_s }));
    }

    // A list cut short, not XML, or with an unreadable registration time changes nothing.
    void badListChangesNothing_data()
    {
        addEngineColumn();
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        const QByteArray good = smallList();
        for (const QString &engine : testEngines()) {
            // The cut falls 30 bytes after the start of the last user, so a complete user with two
            // aliases stands before the error. A loader that wrote as it read would have to undo
            // those rows.
            newEngineRow(engine, "truncated")
                << good.left(good.lastIndexOf("<User>") + 30) << u"okunamadı (satır"_s;
            newEngineRow(engine, "not_xml")
                << QByteArray("1111111111;urn:mail:a\n") << u"okunamadı (satır"_s;
            newEngineRow(engine, "empty") << QByteArray() << u"okunamadı (satır"_s;
            // A copy is changed because QByteArray::replace works in place and the good list is
            // needed again for the next engine. The XML stays well formed, so this row reaches the
            // check of the time and expects its own message.
            QByteArray badTime = good;
            badTime.replace("2019-12-31T23:59:59", "31.12.2019");
            newEngineRow(engine, "bad_time") << badTime << u"kayıt zamanı okunamadı"_s;
        }
    }
    void badListChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &c = fx.sdm->DBSetup;
        // The filled round must come first: seed creates the table that the DELETE of the second
        // round needs. Both rounds matter because a load updates existing tax numbers but inserts
        // into an empty table.
        for (bool filled : { true, false }) {
            if (filled)
                seed(c);
            else
                c.execute(u"DELETE FROM EFATURA_FIRMA"_s);
            const QStringList before = rows(c);
            QBuffer buffer;
            buffer.setData(xml);
            buffer.open(QIODevice::ReadOnly);
            try {
                vp::park::loadFirmalarXml(c, buffer, FirmalarTransform::userList());
                // Comparing the rows alone would not notice a loader that accepts an empty file
                // and writes nothing, so returning without an exception is a failure in itself.
                QFAIL("the bad list was loaded");
            } catch (const EFaturaFirmaError &e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
            QCOMPARE(rows(c), before);
            // The rows are read on the same connection, so they cannot tell whether the
            // transaction was closed; this does.
            QVERIFY(!c.inTransaction());
        }
    }

    // Every statement of a load failed in turn leaves the table as it was.
    void loadStatementsFail_data() { engineRows("fail"); }
    void loadStatementsFail()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &c = fx.sdm->DBSetup;
        for (bool filled : { true, false }) {
            if (filled)
                seed(c);
            else
                c.execute(u"DELETE FROM EFATURA_FIRMA"_s);
            const QStringList before = rows(c);
            int failAt = 0;
            // Moves the failure one statement further on each pass. The loop ends with the first
            // pass in which the load finishes before the failure is reached, so failAt is then the
            // number of statements that were made to fail.
            for (;; ++failAt) {
                // A fresh buffer for each pass, because the load before has already read from the
                // old one.
                QBuffer buffer;
                buffer.setData(smallList());
                buffer.open(QIODevice::ReadOnly);
                FailingStatement failing(c, failAt);
                try {
                    vp::park::loadFirmalarXml(c, buffer, FirmalarTransform::userList());
                } catch (const vp::sql::SqlError &) {
                }
                // When nothing was made to fail, the load went through and the table has changed,
                // so the loop must end before the comparison below.
                if (!failing.fired())
                    break;
                QCOMPARE(rows(c), before);
            }
            // Guards the loop itself: if the failures never fired, it would end at 0 and prove
            // nothing.
            QVERIFY(failAt >= 4);
            QVERIFY(rows(c) != before);
        }
    }

    // The replace by a fetched list: all rows, or those registered from a date on; each of its
    // statements failed in turn leaves the table as it was.
    void replace_data() { engineRows("replace"); }
    void replace()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &c = fx.sdm->DBSetup;
        seed(c);
        const QList<EFaturaFirmaRecord> fresh {
            { u"4444444444"_s, u"urn:mail:d"_s, u"Deniz"_s, u"ozel"_s, QDate(2024, 3, 5) },
            { u"5555555555"_s, u"urn:mail:e"_s, u"Ege"_s, u"kamu"_s, QDate(2024, 3, 20) },
        };
        const QStringList before = rows(c);
        // Without a date the whole list gives way. With 5 March 2024 the two rows of 2020 stay,
        // while Cicek, registered on 10 March, goes although the new list does not name it.
        for (const std::optional<QDate> &from :
            { std::optional<QDate>(), std::optional<QDate>(QDate(2024, 3, 5)) }) {
            int failAt = 0;
            for (;; ++failAt) {
                FailingStatement failing(c, failAt);
                try {
                    vp::park::replaceFirmalar(c, fresh, from);
                } catch (const vp::sql::SqlError &) {
                }
                if (!failing.fired())
                    break;
                QCOMPARE(rows(c), before);
            }
            // The passes 0, 1 and 2 failed and pass 3 ran through. The number is exact, so a
            // statement added to replaceFirmalar for this input has to be counted here too.
            QCOMPARE(failAt, 3);
            QStringList expected { u"4444444444|urn:mail:d|Deniz|ozel|2024-03-05 00:00"_s,
                u"5555555555|urn:mail:e|Ege|kamu|2024-03-20 00:00"_s };
            // The rows are sorted by tax number, so the first two are those of 1111111111 and come
            // before the new 4444444444.
            if (from) // the rows registered before the 5th stay
                expected = QStringList { before[0], before[1] } + expected;
            QCOMPARE(rows(c), expected);
            // Puts the old list back, so that the next round starts from the rows held in
            // "before".
            seed(c);
        }
    }

    // The transformation file: every line is needed; a missing file is named in the message.
    void transform()
    {
        const QString text = QString::fromUtf8(firmalarXtr());
        const std::optional<FirmalarTransform> t = FirmalarTransform::parse(text);
        QVERIFY(t);
        QCOMPARE(t->paths, FirmalarTransform::userList().paths);
        QCOMPARE(t->row, u"User"_s);
        for (const char *key : { "row=", "Alias=", "RegisterTime=" }) {
            QStringList lines = text.split(u'\n');
            // The key includes the equals sign, so a line is removed by its full name and not by a
            // shared beginning.
            lines.removeIf([&](const QString &l) { return l.startsWith(QLatin1String(key)); });
            QVERIFY2(!FirmalarTransform::parse(lines.join(u'\n')), key);
        }
        // The text already has its Alias line; a second one makes the parse fail instead of
        // replacing the first.
        QVERIFY(!FirmalarTransform::parse(text + u"\nAlias=Documents/Document[type=Invoice]"_s));

        QTemporaryDir dir;
        // Just the list is written, without a transformation beside it.
        writeFile(dir.filePath(u"liste.xml"_s), smallList());
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        try {
            vp::park::loadFirmalarXmlFile(fx.sdm->DBSetup, dir.filePath(u"liste.xml"_s));
            QFAIL("loaded without a transformation");
        } catch (const EFaturaFirmaError &e) {
            // The whole message is compared, path included, which also fixes the directory where
            // the transformation is looked for.
            QCOMPARE(e.message(),
                u"<"_s + dir.filePath(u"Firmalar.xtr"_s) + u"> Dönüşüm Dosyası Okunamadı."_s);
        }
    }
};

QTEST_GUILESS_MAIN(TstEFaturaFirma)
#include "tst_efaturafirma.moc"
