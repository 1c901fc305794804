// What TDDSet writes besides the row: audit rows in LOG, cached updates, master rows, upkeep.
#include "core/loginstate.h"
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/tddtransaction.h"
#include "tests/core/coresupport.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// Column order matters here: tableModel reads column 2 as ADI and expects five columns. SIFRESI
// holds the values that must stay out of LOG and the trace, and NOTLAR is left unset by these
// tests, so editAudit can check that it does not show up in the audit text.
vp::TableDef userTable()
{
    return { u"TKULLANICI"_s,
        { { u"KULLANICIID"_s, vp::ColumnKind::Integer, 0 }, { u"KODU"_s, vp::ColumnKind::Text, 15 },
            { u"ADI"_s, vp::ColumnKind::Text, 30 }, { u"SIFRESI"_s, vp::ColumnKind::Text, 15 },
            { u"NOTLAR"_s, vp::ColumnKind::Memo, 0 } } };
}

// The members stand in the order of the SELECT in logRows, which fills them by position; reorder
// both together.
struct LogRow
{
    QString operation, table, key, change, content, user;
};

// Reads the whole LOG as text. ORDER BY LOGID makes the list index the order of writing, which
// cachedUpdates relies on when it compares rows[0] and rows[1]. TABLE and USER are reserved words
// in T-SQL, hence the brackets.
QList<LogRow> logRows(vp::sql::SqlConnection &c)
{
    QList<LogRow> rows;
    QSqlQuery q = c.query(
        u"SELECT ISLEM, [TABLE], KAYITNO, DEGISIKLIK, ICERIK1, [USER] FROM LOG ORDER BY LOGID"_s);
    while (q.next())
        rows << LogRow { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(), q.value(5).toString() };
    return rows;
}

// Also used to read a single integer column, such as PSUBEID or RESID. toInt() gives 0 for NULL,
// so a check against 0 would not tell the two apart.
int count(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

} // namespace

// Qt Test calls a slot once for each row of its _data twin, here at least one row per engine. The
// fixture is built inside the slot, so tables, messages and LOG rows of one run are not carried
// into the next. State outside the fixture, such as vp::loginState(), is.
class TstTDDSetWrite : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the identity is set before any fixture is
    // built.
    void initTestCase() { vp::setThisProgramIdentity(); }

    // An edit that changes a value writes one row with old and new values; an unchanged edit,
    // an insert and a user-less edit write none; passwords stay out.
    void editAudit_data() { engineRows("edit-audit"); }
    // One dataset goes through five posts: insert, unchanged edit, changed edit, edit without a
    // user, edit without a LOG table. The expected LOG counts 0, 0, 1, 1 build on each other, so a
    // new step in between shifts the later numbers.
    void editAudit()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, userTable()));
        // 22 characters, longer than the 15 that LOG keeps: the row below is expected to hold
        // KASIYER_UZUN_KO.
        sdm.DB.eUserCode = u"KASIYER_UZUN_KODU_1234"_s;
        // The login state lives outside the fixture, so it is set back to 0 once the checks that
        // follow are done.
        vp::loginState().rightLevel = 7;
        sdm.sqlPanelActive = true;
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKULLANICI"_s;
        ds.addFields(userTable());
        VP_VERIFY_SQL(ds.open());
        VP_VERIFY_SQL(ds.append());
        ds.fieldByName(u"KODU"_s).setValue(u"AYSE"_s);
        ds.fieldByName(u"ADI"_s).setValue(u"Ayşe"_s);
        ds.fieldByName(u"SIFRESI"_s).setValue(u"gizli1"_s);
        VP_VERIFY_SQL(ds.post());
        QCOMPARE(logRows(sdm.DB).size(), 0);

        // Entering edit state and posting with no value set must not count as a change.
        VP_VERIFY_SQL(ds.edit());
        VP_VERIFY_SQL(ds.post());
        QCOMPARE(logRows(sdm.DB).size(), 0);

        // No edit() is needed first: setting a field of a browsing dataset starts the edit. The
        // apostrophe is chosen because it is treated in two ways: the audit text shows a space in
        // its place, while the UPDATE doubles it inside the literal.
        ds.fieldByName(u"ADI"_s).setValue(u"Ayşe'nin"_s);
        ds.fieldByName(u"SIFRESI"_s).setValue(u"gizli2"_s);
        VP_VERIFY_SQL(ds.post());
        const QList<LogRow> rows = logRows(sdm.DB);
        QCOMPARE(rows.size(), 1);
        const LogRow &r = rows.first();
        QCOMPARE(r.operation, u"YENILE"_s);
        QCOMPARE(r.table, u"TKULLANICI"_s);
        // The test never sets KULLANICIID, so the expected key is read back from the field instead
        // of being written as a number.
        QCOMPARE(r.key, ds.fieldByName(u"KULLANICIID"_s).AsString());
        QCOMPARE(r.user, u"KASIYER_UZUN_KO"_s);
        // The summary lists field:old->new pairs, each closed by " / ". SIFRESI changed in the
        // same post, so ADI being the sole pair shows that the password is left out altogether,
        // not masked.
        QCOMPARE(r.change, u"BP : ADI:Ayşe->Ayşe nin / "_s);
        // The content lists unchanged fields too, with names padded to 12 characters: KODU plus 8
        // spaces, ADI plus 9. A changed field has a tab and an arrow before its new value.
        QVERIFY2(r.content.contains(u"KODU        : AYSE\r"_s), qPrintable(r.content));
        QVERIFY2(
            r.content.contains(u"ADI         : Ayşe\t--> Ayşe nin\r"_s), qPrintable(r.content));
        // The prefix shared by gizli1 and gizli2 catches both the old and the new password.
        QVERIFY(!r.content.contains(u"gizli"_s));
        QVERIFY(!r.content.contains(u"SIFRESI"_s));
        QVERIFY(!r.content.contains(u"NOTLAR"_s));

        const QString trace = sdm.sqlTrace.join(u'\n');
        // The trace keeps the column name but masks the password as '***'. KODU is absent from the
        // SET list because just the changed columns are written.
        QVERIFY2(trace.contains(
                     u"UPDATE [TKULLANICI] SET [ADI] = 'Ayşe''nin', [SIFRESI] = '***' WHERE"_s),
            qPrintable(trace));
        QVERIFY2(!trace.contains(u"gizli"_s), qPrintable(trace));
        vp::loginState().rightLevel = 0;

        // With an empty user code the post still goes through but adds no audit row, so the count
        // stays at the 1 from the edit before.
        sdm.DB.eUserCode.clear();
        ds.fieldByName(u"ADI"_s).setValue(u"Ayşe H."_s);
        VP_VERIFY_SQL(ds.post());
        QCOMPARE(logRows(sdm.DB).size(), 1);

        // A LOG row that cannot be written is reported; the edit itself stays.
        sdm.DB.eUserCode = u"ADMIN"_s;
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE LOG"_s));
        ds.fieldByName(u"ADI"_s).setValue(u"Ayşe K."_s);
        VP_VERIFY_SQL(ds.post());
        // This is the first message of the whole test, so the earlier posts are shown to have been
        // silent as well.
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.first().startsWith(u"Log Kaydedilemedi; "_s));
        // Read from the database rather than the dataset, to prove that the failed audit did not
        // undo the UPDATE.
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM TKULLANICI"_s).toString(), u"Ayşe K."_s);
    }

    // Values longer than their LOG columns are cut to fit; a long change summary too.
    void auditFitsLogColumns_data() { engineRows("log-widths"); }
    void auditFitsLogColumns()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // 52 characters; LOG keeps 50, so the final "_X" is lost.
        const QString table = u"TABLO_ADI_ELLI_KARAKTERDEN_UZUN_OLAN_BIR_TABLO_ADI_X"_s;
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE %1 (KODU NVARCHAR(40) NOT NULL PRIMARY KEY, ACIKLAMA NVARCHAR(200) NULL)"_s
                .arg(table)));
        // 40 characters fill the KODU column exactly and exceed the 25 that LOG keeps of a key.
        const QString key = u"K"_s.repeated(40);
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO %1 (KODU, ACIKLAMA) VALUES ('%2', 'a')"_s.arg(table, key)));
        sdm.DB.eUserCode = u"ADMIN"_s;
        TDDSet ds(nullptr, &sdm);
        // Just a SELECT is given and eTableName is not set by the test, yet the audit row must
        // still name the table.
        ds.setCommandText(u"SELECT * FROM "_s + table);
        VP_VERIFY_SQL(ds.open());
        // In the summary form seen in editAudit, "BP : ACIKLAMA:a->" takes 17 characters, and with
        // 150 more the text runs well past the 100 that are kept.
        ds.fieldByName(u"ACIKLAMA"_s).setValue(u"b"_s.repeated(150));
        VP_VERIFY_SQL(ds.post());
        const QList<LogRow> rows = logRows(sdm.DB);
        QCOMPARE(rows.size(), 1);
        // An audit row refused for its width would be reported here as a message, as in editAudit,
        // so an empty list shows that the values were cut before the insert.
        QVERIFY(fx.ui.messages.isEmpty());
        QCOMPARE(rows[0].table, table.left(50));
        QCOMPARE(rows[0].key, key.left(25));
        QCOMPARE(rows[0].change.size(), 100);
    }

    // The delete's audit row follows the delete: one that fails leaves none.
    void deleteAudit_data() { engineRows("delete-audit"); }
    void deleteAudit()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, userTable()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, SIFRESI) VALUES (1, 'A', 'x1')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, SIFRESI) VALUES (2, 'B', 'x2')"_s));
        sdm.DB.eUserCode = u"ADMIN"_s;
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKULLANICI"_s;
        ds.eOrder = u"KULLANICIID"_s;
        VP_VERIFY_SQL(ds.open());

        // Another workstation removed the row meanwhile.
        VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM TKULLANICI WHERE KULLANICIID = 1"_s));
        // A delete that matches no row throws. The dataset then keeps the row, hence the record
        // count of 2, and LOG stays empty.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, ds.deleteRecord());
        QCOMPARE(logRows(sdm.DB).size(), 0);
        QCOMPARE(ds.recordCount(), 2);

        // Moves from the stale row to key 2, which still exists in the table.
        ds.next();
        VP_VERIFY_SQL(ds.deleteRecord());
        const QList<LogRow> rows = logRows(sdm.DB);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].operation, u"SIL"_s);
        // A delete has no old and new pairs, so the summary is the bare mark; the values of the
        // lost row are in the content instead.
        QCOMPARE(rows[0].change, u"BD"_s);
        QCOMPARE(rows[0].key, u"2"_s);
        QVERIFY2(rows[0].content.contains(u"KODU        : B\r"_s), qPrintable(rows[0].content));
        QVERIFY(!rows[0].content.contains(u"x2"_s));
    }

    // Settings that hold passwords keep their values out of the audit.
    void secretSettingsStayOutOfTheAudit_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        // Crosses the engines with three settings. The last column tells whether the old and new
        // values may appear in LOG.
        for (const QString &e : vp::test::testEngines()) {
            // Nothing in this section or key name says password, unlike "Mail Şifresi" below, so a
            // test on that word in the key alone would let this one through.
            vp::test::newEngineRow(e, "operation-password")
                << u"Sistem"_s << u"Gün Sonu"_s << false;
            vp::test::newEngineRow(e, "password-key") << u"Mail"_s << u"Mail Şifresi"_s << false;
            vp::test::newEngineRow(e, "plain-setting") << u"Giris"_s << u"Doviz Kuru"_s << true;
        }
    }
    void secretSettingsStayOutOfTheAudit()
    {
        QFETCH(QString, engine);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, shown);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The N prefix keeps Turkish letters such as Ş and ü intact in the key; without it they
        // could be changed by the code page and the setting would no longer be recognised.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES ('P', N'%1', N'%2', 'eski1')"_s
                .arg(section, key)));
        sdm.DB.eUserCode = u"ADMIN"_s;
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"CONFIG"_s;
        VP_VERIFY_SQL(ds.open());
        ds.fieldByName(u"VALUESTR"_s).setValue(u"yeni2"_s);
        VP_VERIFY_SQL(ds.post());
        const QList<LogRow> rows = logRows(sdm.DB);
        // The row is written for a secret setting too; what is held back is its values.
        QCOMPARE(rows.size(), 1);
        // Comparing with shown checks both directions: the values must be absent for the two
        // secrets and present for the plain setting.
        QCOMPARE(rows[0].change.contains(u"yeni2"_s), shown);
        QCOMPARE(rows[0].content.contains(u"eski1"_s), shown);
        QCOMPARE(rows[0].content.contains(u"yeni2"_s), shown);
    }

    // A group that fails part-way leaves the database as it was and keeps its changes, which a
    // second try then writes.
    void cachedUpdates_data() { engineRows("cached-updates"); }
    // Holds four changes in two datasets: an edit, a delete and an insert in users, and an insert
    // in details that the database will refuse. The first apply must undo everything, and the
    // second must write all four after the bad code is corrected.
    void cachedUpdates()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, userTable()));
        // The UNIQUE constraint lets the clash surface when the row is written, not when it is
        // posted to the dataset.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TDETAY (DETAYID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10) NOT NULL UNIQUE)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, ADI) VALUES (1, 'A', 'eski')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, ADI) VALUES (2, 'B', 'silinecek')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO TDETAY (DETAYID, KODU) VALUES (1, 'VAR')"_s));
        sdm.DB.eUserCode = u"ADMIN"_s;

        // Declared before the datasets, so it is destroyed after them and the pointer they were
        // given stays valid for their whole life.
        TDDTransaction group;
        TDDSet users(nullptr, &sdm);
        users.eTableName = u"TKULLANICI"_s;
        users.eOrder = u"KULLANICIID"_s;
        TDDSet details(nullptr, &sdm);
        details.eTableName = u"TDETAY"_s;
        users.seteTransaction(&group);
        details.seteTransaction(&group);
        // Set after both datasets have joined and before they open; the lock type check below
        // shows that the setting reaches a member.
        group.setCachedUpdates(true);
        QCOMPARE(group.DatasetCount(), 2);
        QCOMPARE(users.lockType(), vp::LockType::BatchOptimistic);
        VP_VERIFY_SQL(users.open());
        VP_VERIFY_SQL(details.open());

        users.fieldByName(u"ADI"_s).setValue(u"yeni"_s);
        VP_VERIFY_SQL(users.post());
        // The post has gone no further than the dataset, which still knows which fields of the row
        // differ.
        QCOMPARE(users.changedFields(users.bookmark()), u"ADI"_s);
        users.next();
        VP_VERIFY_SQL(users.deleteRecord());
        VP_VERIFY_SQL(users.append());
        users.fieldByName(u"KODU"_s).setValue(u"C"_s);
        VP_VERIFY_SQL(users.post());
        VP_VERIFY_SQL(details.append());
        details.fieldByName(u"KODU"_s).setValue(u"VAR"_s); // breaks the unique code
        VP_VERIFY_SQL(details.post());
        QVERIFY(group.hasPendingUpdates());
        // The deleted row is gone from the dataset, so its key has to be kept apart until the
        // delete is applied.
        QCOMPARE(users.deletedKeys(), QList<int> { 2 });

        // The failing row is in details, but the changes of users must be undone with it: ADI is
        // still 'eski', both users remain, and no audit row is left.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, group.applyUpdates());
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM TKULLANICI WHERE KULLANICIID = 1"_s).toString(),
            u"eski"_s);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TKULLANICI"_s), 2);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TDETAY"_s), 1);
        QCOMPARE(logRows(sdm.DB).size(), 0);
        // The failed apply must close its own transaction, otherwise the second try would start
        // inside a dead one.
        QVERIFY(!sdm.DB.inTransaction());
        QVERIFY(group.hasPendingUpdates());

        // Moves to the refused row, which is still held as a new one. Posting it again with
        // another code replaces the held value, so a single detail row is inserted.
        details.last();
        details.fieldByName(u"KODU"_s).setValue(u"YENI"_s);
        VP_VERIFY_SQL(details.post());
        VP_VERIFY_SQL(group.applyUpdates());
        QVERIFY(!group.hasPendingUpdates());
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM TKULLANICI WHERE KULLANICIID = 1"_s).toString(),
            u"yeni"_s);
        // A was edited, B deleted and C inserted, so both codes in the list must be found.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TKULLANICI WHERE KODU IN ('A', 'C')"_s), 2);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TDETAY"_s), 2);
        const QList<LogRow> rows = logRows(sdm.DB);
        // Two rows for four changes, because inserts are not audited. The delete comes first
        // although the edit was posted before it.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].operation, u"SIL"_s);
        QCOMPARE(rows[1].operation, u"YENILE"_s);

        // A read-only group refuses changes without a message.
        group.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, users.edit());
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, users.append());
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, users.deleteRecord());
        // The client-side filter is refused for group members.
        users.setFilter(u"KODU='A'"_s);
        // The refused text is not stored: the filter reads back empty.
        QCOMPARE(users.Filter(), QString());
        // The list holds the filter text alone, which also proves that the three refused changes
        // above said nothing.
        QCOMPARE(
            fx.ui.messages, QStringList { u"Transaction kullanıldığında filtre kullanılamaz.!"_s });
    }

    // Applying a group writes the rows posted since the last apply and no other, however many
    // the dataset holds; a value posted again as the same value (another type, a date-time with
    // milliseconds) is no change. A dataset lets go of its rows only when nothing is held.
    void heldRowsOnly_data() { engineRows("held-rows"); }
    void heldRowsOnly()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(
            sdm.DB.execute(u"CREATE TABLE TSATIR (SATIRID INT NOT NULL PRIMARY KEY, "
                           u"TUTAR FLOAT NULL, TARIH DATETIME NULL, NOTE NVARCHAR(20) NULL)"_s));
        // Whole seconds, so that the 400 ms added later are the sole difference from the stored
        // value.
        const QDateTime at(QDate(2026, 7, 1), QTime(10, 15, 30));
        // One transaction around the 300 inserts spares a commit for each row.
        sdm.DB.beginTransaction();
        for (int i = 1; i <= 300; ++i)
            sdm.DB.execute(
                u"INSERT INTO TSATIR (SATIRID, TUTAR, TARIH, NOTE) VALUES (%1, %2, %3, 'n')"_s
                    .arg(i)
                    .arg(i * 1.5)
                    .arg(sdm.DB.dialect().dateTimeLiteral(at)));
        sdm.DB.commit();
        sdm.DB.eUserCode = u"ADMIN"_s;
        TDDTransaction group;
        TDDSet rows(nullptr, &sdm);
        rows.eTableName = u"TSATIR"_s;
        rows.eOrder = u"SATIRID"_s;
        rows.seteTransaction(&group);
        group.setCachedUpdates(true);
        VP_VERIFY_SQL(rows.open());
        QCOMPARE(rows.recordCount(), 300);

        QStringList writes;
        // INSERT, UPDATE and DELETE all have six letters, so the first six characters are enough
        // to pick out writes. Text from the first parenthesis on is dropped: an INSERT is reduced
        // to its table, while the UPDATE expected here has none and stays whole.
        sdm.DB.onWillExecute = [&writes](vp::sql::SqlConnection &c, const QString &tsql) {
            const QString head = tsql.trimmed().left(6).toUpper();
            if (head == u"INSERT"_s || head == u"UPDATE"_s || head == u"DELETE"_s)
                writes << c.statementText(tsql).section(u'(', 0, 0).trimmed();
        };
        // Row indexes start at 0, so this is SATIRID 10 with TUTAR 10 * 1.5 = 15. The text "15"
        // and the date-time with 400 ms more must both compare as equal to what is stored.
        rows.setCurrentRow(9);
        rows.fieldByName(u"TUTAR"_s).setValue(u"15"_s);
        rows.fieldByName(u"TARIH"_s).setValue(at.addMSecs(400));
        VP_VERIFY_SQL(rows.post());
        // Index 199 is SATIRID 200, the one row with a real change.
        rows.setCurrentRow(199);
        rows.fieldByName(u"NOTE"_s).setValue(u"değişti"_s);
        VP_VERIFY_SQL(rows.post());
        // The edit of row 200 is still held, so forgetting the rows is refused and all 300 stay.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, rows.ForgetRows());
        QCOMPARE(rows.recordCount(), 300);
        VP_VERIFY_SQL(group.applyUpdates());
        // The list must match exactly: one UPDATE of one column and its audit row. A write for row
        // 10 or for an untouched row would make it longer.
        QCOMPARE(writes,
            QStringList({ u"UPDATE [TSATIR] SET [NOTE] = 'değişti' WHERE [SATIRID] = 200"_s,
                u"INSERT INTO LOG"_s }));
        writes.clear();
        // The first apply must have cleared the held state, so a second one has nothing to write.
        VP_VERIFY_SQL(group.applyUpdates());
        QVERIFY(writes.isEmpty());

        // Now that nothing is held the rows are dropped, but the dataset stays open and can take
        // new ones without reading the table again.
        VP_VERIFY_SQL(rows.ForgetRows());
        QCOMPARE(rows.recordCount(), 0);
        QVERIFY(rows.isActive());
        VP_VERIFY_SQL(rows.append());
        // The dataset is empty but the table still has keys 1 to 300, so the new key must lie
        // beyond them.
        rows.fieldByName(u"SATIRID"_s).setValue(301);
        VP_VERIFY_SQL(rows.post());
        VP_VERIFY_SQL(group.applyUpdates());
        // No LOG insert follows, since inserts are not audited. The record count of 1 shows that
        // the apply did not bring the forgotten rows back.
        QCOMPARE(writes, QStringList { u"INSERT INTO [TSATIR]"_s });
        QCOMPARE(rows.recordCount(), 1);
        // The hook refers to the local list writes, which is destroyed before the fixture, so it
        // must not stay installed.
        sdm.DB.onWillExecute = {};
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TSATIR"_s), 301);
    }

    // A query with columns the table lacks (expressions) reads the catalog once, not at every
    // open; an upkeep that adds a column makes the next open read it again.
    void catalogKept_data() { engineRows("catalog"); }
    void catalogKept()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const vp::TableDef table { u"TKISI"_s,
            { { u"KISIID"_s, vp::ColumnKind::Integer, 0 },
                { u"AD"_s, vp::ColumnKind::Text, 20 } } };
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, table));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO TKISI (KISIID, AD) VALUES (1, 'Ali')"_s));
        TDDSet set(nullptr, &sdm);
        set.eAllowedUpdateKinds = {};
        // PSUBEID and GKARTNO are constants in the query and not columns of TKISI. The text is set
        // anew at each open, so what is known of the catalog has to outlive both the close and the
        // new command text.
        const auto openOnce = [&set] {
            set.close();
            set.setCommandText(
                u"SELECT K.KISIID, K.AD, 1 AS PSUBEID, '' AS GKARTNO FROM TKISI K WHERE K.KISIID=?"_s,
                { 1 });
            set.open();
        };
        // This open is not measured, because it may still have to read the catalog.
        VP_VERIFY_SQL(openOnce());
        for (int i = 0; i < 3; ++i) {
            const quint64 before = sdm.DB.calls().calls;
            VP_VERIFY_SQL(openOnce());
            // One call is the SELECT itself; a second one would be a catalog read.
            QCOMPARE(sdm.DB.calls().calls - before, 1u);
            QCOMPARE(set.fieldByName(u"PSUBEID"_s).AsInteger(), 1);
        }

        vp::TableDef wider = table;
        // The new column takes the name that the query above used for a constant. If the old
        // catalog data were kept, PSUBEID would still count as foreign to the table and its value
        // would not be saved.
        wider.columns << vp::ColumnDef { u"PSUBEID"_s, vp::ColumnKind::Integer, 0 };
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, wider));
        TDDSet all(nullptr, &sdm);
        all.eTableName = u"TKISI"_s;
        VP_VERIFY_SQL(all.open());
        VP_VERIFY_SQL(all.edit());
        QVERIFY(all.fieldByName(u"PSUBEID"_s).isInTable());
        all.fieldByName(u"PSUBEID"_s).setValue(4);
        VP_VERIFY_SQL(all.post());
        QCOMPARE(count(sdm.DB, u"SELECT PSUBEID FROM TKISI"_s), 4);
    }

    // A new row of a group member takes the declared defaults; outside a group it does not.
    void defaultsOfNewRows_data() { engineRows("defaults"); }
    void defaultsOfNewRows()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The defaults cover a function call, a number in double parentheses, a quoted text and
        // NULL. They must be turned into field values at append, before the database sees the row.
        const vp::TableDef table { u"TVARSAY"_s,
            { { u"KODU"_s, vp::ColumnKind::Text, 10 },
                { u"TARIH"_s, vp::ColumnKind::DateTime, 0, u"(GETDATE())"_s },
                { u"ADET"_s, vp::ColumnKind::Integer, 0, u"((1))"_s },
                { u"DURUM"_s, vp::ColumnKind::Text, 10, u"('YENI')"_s },
                { u"NOTU"_s, vp::ColumnKind::Text, 10, u"(NULL)"_s } } };
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, table));
        TDDTransaction group;
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = table.name;
        ds.addFields(table);
        VP_VERIFY_SQL(ds.open());
        VP_VERIFY_SQL(ds.append());
        QVERIFY(ds.fieldByName(u"ADET"_s).IsNull());
        // Drops the row without defaults before the dataset joins the group, so that the later
        // count of inserted rows is 1.
        ds.cancel();

        // Joined while open, and without cached updates: the post below goes straight to the
        // table, so no applyUpdates() is needed before it is read.
        ds.seteTransaction(&group);
        // One second of slack allows for a default time held with less precision than the clock
        // read here.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        VP_VERIFY_SQL(ds.append());
        QVERIFY(ds.fieldByName(u"TARIH"_s).AsDateTime() >= before);
        QCOMPARE(ds.fieldByName(u"ADET"_s).AsInteger(), 1);
        QCOMPARE(ds.fieldByName(u"DURUM"_s).AsString(), u"YENI"_s);
        // The default (NULL) must give a null field, not the text "NULL".
        QVERIFY(ds.fieldByName(u"NOTU"_s).IsNull());
        ds.fieldByName(u"KODU"_s).setValue(u"A"_s);
        VP_VERIFY_SQL(ds.post());
        QCOMPARE(ds.insertedRows().size(), 1);
        QCOMPARE(sdm.DB.scalar(u"SELECT ADET FROM TVARSAY WHERE KODU = 'A'"_s).toInt(), 1);
        QVERIFY(fx.ui.messages.isEmpty());
    }

    // A detail row on an empty master inserts and posts the master first and takes its key; the
    // detail follows its master's row.
    void masterDetail_data() { engineRows("master-detail"); }
    void masterDetail()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TRES (RESID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(20) NULL)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TISL (ISLID INT NOT NULL PRIMARY KEY, RESID INT NULL, BORC FLOAT NULL)"_s));
        TDDSet master(nullptr, &sdm);
        master.eTableName = u"TRES"_s;
        master.eOrder = u"RESID"_s;
        TDDSet detail(nullptr, &sdm);
        detail.eTableName = u"TISL"_s;
        // :RESID stands for the value in the master's current row, so the detail has to be read
        // again when the master moves.
        detail.eMasterDetayFilter = u"RESID=:RESID"_s;
        detail.setMaster(&master);
        VP_VERIFY_SQL(master.open());
        VP_VERIFY_SQL(detail.open());

        // The master has no row yet, so this call has to create one. Browse state and a count of 1
        // show that it was also posted, not left open in insert state.
        VP_VERIFY_SQL(detail.append());
        QCOMPARE(master.state(), vp::DataSetState::Browse);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TRES"_s), 1);
        detail.fieldByName(u"BORC"_s).setValue(10.5);
        VP_VERIFY_SQL(detail.post());
        // The key was not set by the test, so it is read from the master and compared with the one
        // stored in the detail row.
        const int firstMaster = master.fieldByName(u"RESID"_s).AsInteger();
        QCOMPARE(count(sdm.DB, u"SELECT RESID FROM TISL"_s), firstMaster);

        VP_VERIFY_SQL(master.append());
        master.fieldByName(u"ADI"_s).setValue(u"ikinci"_s);
        VP_VERIFY_SQL(master.post());
        // The new master row has become the current one and has no details; going back to the
        // first brings its single row of 10.5 into view again.
        QCOMPARE(detail.recordCount(), 0);
        master.first();
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.fieldByName(u"BORC"_s).AsFloat(), 10.5);
    }

    // Lookup fields read another dataset, calculated fields their hook; bookmarks find rows.
    void lookupCalculatedBookmarks_data() { engineRows("lookup-calculated"); }
    void lookupCalculatedBookmarks()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TDOV (KODU NVARCHAR(5) NOT NULL PRIMARY KEY, ADI NVARCHAR(20) NULL)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TTUT (TUTID INT NOT NULL PRIMARY KEY, DOVIZ NVARCHAR(5) NULL, TUTAR FLOAT NULL, KUR FLOAT NULL)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO TDOV (KODU, ADI) VALUES ('USD', 'Dolar')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TTUT (TUTID, DOVIZ, TUTAR, KUR) VALUES (1, 'USD', 10, 35)"_s));
        // EUR has no row in TDOV, which gives the lookup a case without a match: it must be null,
        // not the name left from the row before.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TTUT (TUTID, DOVIZ, TUTAR, KUR) VALUES (2, 'EUR', 3, 2)"_s));
        // Declared before amounts, which is given a pointer to it, so it outlives that dataset.
        TDDSet currencies(nullptr, &sdm);
        currencies.eTableName = u"TDOV"_s;
        VP_VERIFY_SQL(currencies.open());
        TDDSet amounts(nullptr, &sdm);
        amounts.eTableName = u"TTUT"_s;
        amounts.eOrder = u"TUTID"_s;
        amounts.addField(u"TUTID"_s, vp::FieldKind::Integer);
        amounts.addField(u"DOVIZ"_s, vp::FieldKind::Text, 5);
        amounts.addField(u"TUTAR"_s, vp::FieldKind::Float);
        amounts.addField(u"KUR"_s, vp::FieldKind::Float);
        // The value of DOVIZ is searched for in KODU of currencies, and ADI of the row found is
        // the result: USD gives Dolar.
        amounts.addLookupField(u"DOVIZADI"_s, u"DOVIZ"_s, &currencies, u"KODU"_s, u"ADI"_s);
        amounts.addCalculatedField(u"TL"_s, vp::FieldKind::Float);
        // TL has no column in TTUT; the hook works it out from the current row, 10 * 35 = 350 for
        // the first.
        amounts.OnCalcFields = [](TDDSet &d) {
            d.fieldByName(u"TL"_s).setValue(
                d.fieldByName(u"TUTAR"_s).AsFloat() * d.fieldByName(u"KUR"_s).AsFloat());
        };
        VP_VERIFY_SQL(amounts.open());
        QCOMPARE(amounts.fieldByName(u"DOVIZADI"_s).AsString(), u"Dolar"_s);
        QCOMPARE(amounts.fieldByName(u"TL"_s).AsFloat(), 350.0);
        const QByteArray first = amounts.bookmark();
        amounts.next();
        QVERIFY(amounts.fieldByName(u"DOVIZADI"_s).IsNull());
        // The calculated field follows at once, before the post: 3 * 4 = 12.
        amounts.fieldByName(u"KUR"_s).setValue(4);
        QCOMPARE(amounts.fieldByName(u"TL"_s).AsFloat(), 12.0);
        VP_VERIFY_SQL(amounts.post());
        // A lookup field gets its value from the other dataset, so setting it directly is refused.
        QVERIFY_THROWS_EXCEPTION(
            vp::sql::SqlError, amounts.fieldByName(u"DOVIZADI"_s).setValue(u"x"_s));
        QVERIFY(amounts.gotoBookmark(first));
        QCOMPARE(amounts.fieldByName(u"TUTID"_s).AsInteger(), 1);
        QVERIFY(first != amounts.bookmark() || amounts.currentRow() == 0);
    }

    // Column upkeep: a declared field the table lacks is added; a wider one widens the column.
    void columnUpkeep_data() { engineRows("column-upkeep"); }
    void columnUpkeep()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"CREATE TABLE TUPK (UPKID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(10) NULL)"_s));
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TUPK"_s;
        ds.addField(u"UPKID"_s, vp::FieldKind::Integer);
        ds.addField(u"ADI"_s, vp::FieldKind::Text, 40);
        ds.addField(u"TUTAR"_s, vp::FieldKind::Float);
        // Starts as true so that the false checked below can come from the call alone.
        bool upgraded = true;
        VP_VERIFY_SQL(upgraded = ds.OpenAndUpgrade());
        // False although the dataset is open: this call had to add TUTAR. From a closed dataset
        // with the column in place the next call gives true, and one on a dataset already open
        // gives false again. The result is therefore not a sign of whether the dataset is open.
        QVERIFY(!upgraded);
        QVERIFY(ds.isActive());
        QVERIFY(sdm.DB.columnExists(u"TUPK"_s, u"TUTAR"_s));
        ds.close();
        VP_VERIFY_SQL(upgraded = ds.OpenAndUpgrade());
        QVERIFY(upgraded);
        QVERIFY(!ds.OpenAndUpgrade());
        VP_VERIFY_SQL(ds.append());
        ds.fieldByName(u"UPKID"_s).setValue(1);
        // 40 characters exceed the 10 the table was created with, so they are stored whole just
        // when ADI has been widened.
        ds.fieldByName(u"ADI"_s).setValue(u"X"_s.repeated(40));
        VP_VERIFY_SQL(ds.post());
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM TUPK"_s).toString().size(), 40);

        // A kind without a column type is named and not added; the open then misses it.
        TDDSet wide(nullptr, &sdm);
        wide.eTableName = u"TUPK"_s;
        wide.addField(u"UPKID"_s, vp::FieldKind::Integer);
        wide.addField(u"BUYUK"_s, vp::FieldKind::Int64);
        // UPKID exists already, so BUYUK is the one field to add, and the exception comes from its
        // kind.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, wide.AddMissingColumns());
        QCOMPARE(fx.ui.messages, QStringList { u"Bu Alan Tipi Bulunamadı; Field Name :BUYUK"_s });
        QVERIFY(!sdm.DB.columnExists(u"TUPK"_s, u"BUYUK"_s));
    }

    // A view edits through the model: a cell sets the field, the row change posts.
    void tableModel_data() { engineRows("model"); }
    void tableModel()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, userTable()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, ADI) VALUES (1, 'A', 'Bir')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO TKULLANICI (KULLANICIID, KODU, ADI) VALUES (2, 'B', 'İki')"_s));
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKULLANICI"_s;
        ds.eOrder = u"KULLANICIID"_s;
        TDDSetModel model(&ds);
        // Attached before the open, so the tester watches the filling of the model and all later
        // row changes, and reports a broken model rule as a test failure.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        VP_VERIFY_SQL(ds.open());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"ADI"_s);
        QCOMPARE(model.data(model.index(1, 2)).toString(), u"İki"_s);
        // The dataset stands on row 0 after the open, so writing to row 1 has to move it there
        // first; the UPDATE must reach key 2.
        QVERIFY(model.setData(model.index(1, 2), u"Üç"_s));
        QCOMPARE(ds.state(), vp::DataSetState::Edit);
        QVERIFY(model.submit());
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM TKULLANICI WHERE KULLANICIID = 2"_s).toString(),
            u"Üç"_s);
        // Rows that come and go reach the view as such.
        VP_VERIFY_SQL(ds.append());
        // The appended row counts in the model while it is still unposted, and cancel() takes it
        // out again.
        QCOMPARE(model.rowCount(), 3);
        ds.cancel();
        QCOMPARE(model.rowCount(), 2);
        VP_VERIFY_SQL(ds.deleteRecord());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TKULLANICI"_s), 1);
        // With just inserts allowed, an existing cell must be refused twice: by setData(), and by
        // the flags, so that a view does not open an editor at all.
        ds.eAllowedUpdateKinds = ukInsert;
        QVERIFY(!model.setData(model.index(0, 2), u"x"_s));
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
    }
};

// Starts without the GUI classes, so the tests run on machines with no display. The .moc include
// below is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstTDDSetWrite)
#include "tst_tddset_write.moc"
