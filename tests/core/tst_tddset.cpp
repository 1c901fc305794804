// The dataset TDDSet: the SELECT it composes, reading and writing rows on every engine.
#include "core/tddset.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// A table whose first field takes its key from the counter procedure.
vp::TableDef cardTable()
{
    // The tests depend on these names and on their number. TUTAR is a number without "ID" in its
    // name and KAYITID one with it, which decides whether NULL becomes 0. SUBEID and the EDIT_ and
    // ADD_ columns show what the dataset fills in by itself. commandText expects exactly twelve
    // fields, so a new column changes that test too.
    return { u"TKART"_s,
        { { u"KARTID"_s, vp::ColumnKind::Integer, 0 }, { u"KODU"_s, vp::ColumnKind::Text, 10 },
            { u"ADI"_s, vp::ColumnKind::Text, 30 }, { u"TUTAR"_s, vp::ColumnKind::Float, 0 },
            { u"KAYITID"_s, vp::ColumnKind::Integer, 0 },
            { u"TARIH"_s, vp::ColumnKind::DateTime, 0 }, { u"SIFRESI"_s, vp::ColumnKind::Text, 15 },
            { u"SUBEID"_s, vp::ColumnKind::Integer, 0 },
            { u"EDIT_USERID"_s, vp::ColumnKind::Integer, 0 },
            { u"EDIT_DATE"_s, vp::ColumnKind::DateTime, 0 },
            { u"ADD_USERID"_s, vp::ColumnKind::Integer, 0 },
            { u"ADD_DATE"_s, vp::ColumnKind::DateTime, 0 } } };
}

// A NULL result also comes out as 0, so this suits counts and values known to be present.
int count(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// Has to run before a dataset on TKART is opened or appended to: append takes its key from
// SAYACLAR, and user 7 is the value later expected in ADD_USERID.
void prepare(TFSDM &sdm)
{
    vp::ensureTable(sdm.DB, vp::tables::sayaclar());
    vp::ensureTable(sdm.DB, cardTable());
    sdm.DB.eUserCode = u"ADMIN"_s;
    sdm.DB.eUserID = 7;
}

} // namespace

// The composing tests use a TDDSet without a connection and compare text. The engine tests call
// prepare first, then drive open, append, setValue, post, reopen and delete, and read the rows
// back with separate SQL, so that they check what was stored and not what the dataset remembers.
class TstTDDSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before all other slots, so the program identity is set for every
    // test in the class.
    void initTestCase() { vp::setThisProgramIdentity(); }

    void composeSelect_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("masterDetail");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("userFilter");
        QTest::addColumn<QString>("branchFilter");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("distinct");
        QTest::addColumn<bool>("noNolock");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("expected");

        // One null string stands for each property that is not set, which must leave no trace in
        // the statement.
        const QString none;
        // Expected texts are compared character by character, spaces included: two before ORDER
        // BY, one after the last order column, and two before the * when no columns are given.
        QTest::newRow("columns-and-order")
            << u"FAALIYET_PLAN"_s
            << u"FAALIYETID,KODU,ACIKLAMA,KODU+' '+ACIKLAMA AS KODAD,DOVTURU"_s << u"KODU"_s << none
            << none << none << none << 0 << none << false << false << none
            << u"SELECT FAALIYETID,KODU,ACIKLAMA,KODU+' '+ACIKLAMA AS KODAD,DOVTURU FROM [FAALIYET_PLAN] WITH(NOLOCK )  ORDER BY KODU "_s;
        // Each condition gets its own brackets before being joined with AND, so an OR inside one
        // filter cannot change how the others apply.
        QTest::newRow("filter-and-branch")
            << u"GIRIS"_s << none << none << none << u"1=0"_s << none << u"SUBEID=3"_s << 0 << none
            << false << false << none
            << u"SELECT  * FROM [GIRIS] WITH(NOLOCK )  WHERE ( (1=0)  AND  (SUBEID=3) )"_s;
        // The option bit leaves the branch filter out although its text is still set. The next row
        // switches off all three this way, and then the word WHERE disappears too.
        QTest::newRow("branch-filter-off")
            << u"GIRIS"_s << none << none << none << u"1=0"_s << none << u"SUBEID=3"_s
            << int(foNotUseSubeFilter) << none << false << false << none
            << u"SELECT  * FROM [GIRIS] WITH(NOLOCK )  WHERE ( (1=0) )"_s;
        QTest::newRow("all-filters-off")
            << u"GIRIS"_s << none << none << none << u"1=0"_s << u"USERID=1"_s << u"SUBEID=3"_s
            << int(foNotUseFilter | foNotUseUserFilter | foNotUseSubeFilter) << none << false
            << false << none << u"SELECT  * FROM [GIRIS] WITH(NOLOCK ) "_s;
        QTest::newRow("blank-filter-is-empty")
            << u"GIRIS"_s << none << none << none << u"   "_s << none << none << 0 << none << false
            << false << none << u"SELECT  * FROM [GIRIS] WITH(NOLOCK ) "_s;
        // Outer spaces of a user filter stay inside its brackets. An index name, by contrast, is
        // trimmed, as the "index-hint" row shows.
        QTest::newRow("user-filter-kept-untrimmed")
            << u"GIRIS"_s << none << none << none << none << u" USERID=1 "_s << none << 0 << none
            << false << false << none
            << u"SELECT  * FROM [GIRIS] WITH(NOLOCK )  WHERE ( ( USERID=1 ) )"_s;
        // The link to the master row comes before the dataset's own filter, and the branch filter
        // follows that one in "filter-and-branch".
        QTest::newRow("master-detail-first")
            << u"FOLYOISL"_s << none << none << u"RESID=:RESID"_s << u"BORC>0"_s << none << none
            << 0 << none << false << false << none
            << u"SELECT  * FROM [FOLYOISL] WITH(NOLOCK )  WHERE ( (RESID=:RESID)  AND  (BORC>0) )"_s;
        // DISTINCT has to stand before TOP, the only order T-SQL accepts.
        QTest::newRow("top-and-distinct")
            << u"CONFIG"_s << u"KEYNAME"_s << none << none << none << none << none << 0 << u"1"_s
            << true << false << none
            << u"SELECT DISTINCT TOP 1 KEYNAME FROM [CONFIG] WITH(NOLOCK ) "_s;
        // "0" is a real limit that fetches no rows. Only an empty eTop leaves TOP out.
        QTest::newRow("top-zero") << u"CONFIG"_s << none << none << none << none << none << none
                                  << 0 << u"0"_s << false << false << none
                                  << u"SELECT TOP 0  * FROM [CONFIG] WITH(NOLOCK ) "_s;
        QTest::newRow("index-hint") << u"GIRIS"_s << none << none << none << none << none << none
                                    << 0 << none << false << false << u" IX_TARIH "_s
                                    << u"SELECT  * FROM [GIRIS] WITH(NOLOCK , INDEX=IX_TARIH) "_s;
        // Without NOLOCK the index stands alone in the hint, with no leading comma. With neither
        // of them, in the next row, WITH and the space after it are gone altogether.
        QTest::newRow("nolock-off-with-index")
            << u"GIRIS"_s << none << none << none << none << none << none << 0 << none << false
            << true << u"IX_TARIH"_s << u"SELECT  * FROM [GIRIS] WITH(INDEX=IX_TARIH) "_s;
        QTest::newRow("nolock-off")
            << u"GIRIS"_s << none << none << none << none << none << none << 0 << none << false
            << true << none << u"SELECT  * FROM [GIRIS]"_s;
        // A name of 30 characters is still bracketed. The next row's text has 38 and is used as it
        // stands, which lets a bracketed SELECT with an alias serve as the table.
        QTest::newRow("table-of-30-bracketed")
            << u"ABCDEFGHIJABCDEFGHIJABCDEFGHIJ"_s << none << none << none << none << none << none
            << 0 << none << false << true << none
            << u"SELECT  * FROM [ABCDEFGHIJABCDEFGHIJABCDEFGHIJ]"_s;
        QTest::newRow("longer-table-text-unchanged")
            << u"(SELECT * FROM GIRIS WHERE SUBEID=1) G"_s << none << none << none << none << none
            << none << 0 << none << false << true << none
            << u"SELECT  * FROM (SELECT * FROM GIRIS WHERE SUBEID=1) G"_s;
    }
    void composeSelect()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, order);
        QFETCH(QString, masterDetail);
        QFETCH(QString, filter);
        QFETCH(QString, userFilter);
        QFETCH(QString, branchFilter);
        QFETCH(int, options);
        QFETCH(QString, top);
        QFETCH(bool, distinct);
        QFETCH(bool, noNolock);
        QFETCH(QString, index);
        QFETCH(QString, expected);
        // No connection is passed: composing needs only the properties, so the row's values can be
        // set in any order before the call.
        TDDSet ds;
        ds.eTableName = table;
        ds.eColumns = columns;
        ds.eOrder = order;
        ds.eMasterDetayFilter = masterDetail;
        ds.eFilter = filter;
        ds.eFilterUser = userFilter;
        ds.eFilterSube = branchFilter;
        // The options travel through the test table as an int and are turned back into the flag
        // type here.
        ds.eFilterOptions = TFilterOptions(options);
        ds.eTop = top;
        ds.eDistinct = distinct;
        ds.eNotUseWithNoLock = noNolock;
        ds.eForceIndexName = index;
        QCOMPARE(ds.composeSelect(), expected);
    }

    void topMustBeANumber_data()
    {
        QTest::addColumn<QString>("top");
        // eTop becomes part of the statement itself, so composeSelect throws unless it is a plain
        // whole number. A sign or a decimal point is refused as well.
        QTest::newRow("statement") << u"1 * FROM USERS; --"_s;
        QTest::newRow("negative") << u"-1"_s;
        QTest::newRow("decimal") << u"1.5"_s;
    }
    void topMustBeANumber()
    {
        QFETCH(QString, top);
        TDDSet ds;
        ds.eTableName = u"GIRIS"_s;
        ds.eTop = top;
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, ds.composeSelect());
    }

    void tableNameFromSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The keyword FROM is found in any letter case, while the table name keeps its own.
        QTest::newRow("lower-case-select") << u"select a from T where x=1"_s << u"T"_s;
        // Without a FROM the answer is an empty string, not an error.
        QTest::newRow("no-from") << u"EXEC SP_X"_s << QString();
        QTest::newRow("name-at-end") << u"SELECT * FROM GIRIS"_s << u"GIRIS"_s;
        // The brackets belong to the returned name; a caller comparing it with a bare table name
        // has to allow for them.
        QTest::newRow("bracketed") << u"SELECT  * FROM [GIRIS] WITH(NOLOCK ) "_s << u"[GIRIS]"_s;
    }
    void tableNameFromSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(TDDSet::TableNameFromSql(sql), expected);
    }

    void bookmarkKey()
    {
        // Both expected keys read as a 1 followed by the bytes in decimal: 5, 0, 0, 0 give 15000
        // and 1, 2, 0, 0 give 11200. The length is passed because the literal holds zero bytes, at
        // which QByteArray would otherwise stop.
        QCOMPARE(TDDSet::BookmarkKey(QByteArray("\x05\x00\x00\x00", 4)), 15000);
        QCOMPARE(TDDSet::BookmarkKey(QByteArray("\x01\x02\x00\x00", 4)), 11200);
    }

    // Open, insert, edit and delete on the engine; the rows read back by plain SQL.
    void openAndEdit_data() { engineRows("open-and-edit"); }
    void openAndEdit()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm));
        // Inserted past the dataset, so the counter has no entry for TKART yet and the first
        // append must look at the table's largest key.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO TKART (KARTID, KODU, ADI) VALUES (41, 'K41', N'Şule')"_s));

        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKART"_s;
        ds.eOrder = u"KARTID"_s;
        VP_VERIFY_SQL(ds.open());
        QCOMPARE(ds.recordCount(), 1);
        // The field is found although its name is written in lower case here.
        QCOMPARE(ds.fieldByName(u"adi"_s).AsString(), u"Şule"_s);

        // The first use of the table continues above its largest key.
        VP_VERIFY_SQL(ds.append());
        // The key is already there after append, before anything is posted: 41 is the largest in
        // the table, so 42.
        QCOMPARE(ds.fieldByName(u"KARTID"_s).AsInteger(), 42);
        // The quote must arrive as part of the value and not end a string in the INSERT.
        ds.fieldByName(u"KODU"_s).setValue(u"K'42"_s);
        ds.fieldByName(u"ADI"_s).setValue(QString());
        VP_VERIFY_SQL(ds.post());
        // The counter already points at the key after 42, just as with a direct allocateKey.
        QCOMPARE(count(sdm.DB, u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME = 'TKART'"_s), 43);

        QSqlQuery row;
        VP_VERIFY_SQL(
            row = sdm.DB.query(
                u"SELECT KODU, ADI, TUTAR, KAYITID, ADD_USERID, ADD_DATE FROM TKART WHERE KARTID = 42"_s));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), u"K'42"_s);
        QVERIFY(row.isNull(1)); // an empty string is stored as NULL
        QCOMPARE(row.value(2).toDouble(), 0.0); // a NULL number becomes 0 ...
        QVERIFY(row.isNull(3)); // ... unless its name holds "ID"
        QCOMPARE(row.value(4).toInt(), 7);
        QVERIFY(!row.isNull(5));

        // An edit keeps the first editor but renews the date.
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE TKART SET EDIT_USERID = 3 WHERE KARTID = 41"_s));
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(ds));
        // Read back, a date is a date on every engine, also after a reopen.
        QCOMPARE(ds.fieldByName(u"TARIH"_s).kind, vp::FieldKind::DateTime);
        // After the reopen the dataset has to be placed on row 41, as both the edit and the later
        // delete act on the current record.
        QVERIFY(ds.locate(u"KARTID"_s, 41));
        ds.fieldByName(u"TUTAR"_s).setValue(12.5);
        ds.fieldByName(u"TARIH"_s).setValue(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        // Setting a value was enough to leave Browse; no separate call starts the edit.
        QCOMPARE(ds.state(), vp::DataSetState::Edit);
        VP_VERIFY_SQL(ds.post());
        VP_VERIFY_SQL(
            row = sdm.DB.query(
                u"SELECT TUTAR, TARIH, EDIT_USERID, EDIT_DATE FROM TKART WHERE KARTID = 41"_s));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toDouble(), 12.5);
        // The date is checked through the dataset, which delivers a QDateTime on every engine, and
        // not through the plain query's own value.
        QCOMPARE(
            ds.fieldByName(u"TARIH"_s).AsDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        QCOMPARE(row.value(2).toInt(), 3);
        QVERIFY(!row.isNull(3));

        // Row 41 is still current after the post, so it is the one removed and 42 remains.
        VP_VERIFY_SQL(ds.deleteRecord());
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM TKART"_s), 1);
        QCOMPARE(ds.recordCount(), 1);
    }

    // What a post does to NULL numbers, empty strings and the branch, per switch.
    void normalisation_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("notSetNumFZero");
        QTest::addColumn<bool>("emptyToNull");
        QTest::addColumn<bool>("branchRequired");
        QTest::addColumn<QVariant>("tutar");
        QTest::addColumn<QVariant>("adi");
        QTest::addColumn<QVariant>("subeid");
        // An invalid QVariant stands for NULL in the expected columns. QVariant(QString()) holds a
        // string and means an empty string that was stored.
        const QVariant null;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "defaults")
                << false << true << false << QVariant(0.0) << null << null;
            // eNotSetNumFZero reaches further than numbers: the empty ADI is stored as an empty
            // string here even though eEmptyStringsToNull is on.
            vp::test::newEngineRow(e, "numbers-left-null")
                << true << true << false << null << QVariant(QString()) << null;
            vp::test::newEngineRow(e, "empty-strings-kept")
                << false << false << false << QVariant(0.0) << QVariant(QString()) << null;
            vp::test::newEngineRow(e, "branch-stamped")
                << false << true << true << QVariant(0.0) << null << QVariant(3);
        }
    }
    void normalisation()
    {
        QFETCH(QString, engine);
        QFETCH(bool, notSetNumFZero);
        QFETCH(bool, emptyToNull);
        QFETCH(bool, branchRequired);
        QFETCH(QVariant, tutar);
        QFETCH(QVariant, adi);
        QFETCH(QVariant, subeid);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm));
        // The branch is known in every case, so only eSubeZorunlu decides whether it is stamped on
        // the row.
        sdm.DB.eSUBEID = u"3"_s;
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKART"_s;
        // The dataset opens without records but with its fields, which is all that append needs.
        ds.eFilter = u"1=0"_s;
        ds.eNotSetNumFZero = notSetNumFZero;
        ds.eEmptyStringsToNull = emptyToNull;
        ds.eSubeZorunlu = branchRequired;
        VP_VERIFY_SQL(ds.open());
        VP_VERIFY_SQL(ds.append());
        // The branch is set at append, before the post. Where none is expected both sides read as
        // 0, so the true NULL check follows on the stored row.
        QCOMPARE(ds.fieldByName(u"SUBEID"_s).Value().toInt(), subeid.toInt());
        // This string is empty but not null, unlike QString(), so the switch for empty strings is
        // what gets tested.
        ds.fieldByName(u"ADI"_s).setValue(QString(u""_s));
        VP_VERIFY_SQL(ds.post());
        QSqlQuery row;
        VP_VERIFY_SQL(row = sdm.DB.query(u"SELECT TUTAR, ADI, SUBEID, KAYITID FROM TKART"_s));
        QVERIFY(row.next());
        QCOMPARE(row.isNull(0), tutar.isNull());
        if (!tutar.isNull())
            QCOMPARE(row.value(0).toDouble(), tutar.toDouble());
        QCOMPARE(row.isNull(1), adi.isNull());
        if (!adi.isNull())
            QCOMPARE(row.value(1).toString(), QString());
        QCOMPARE(row.isNull(2), subeid.isNull());
        if (!subeid.isNull())
            QCOMPARE(row.value(2).toInt(), subeid.toInt());
        // KAYITID has "ID" in its name and stays NULL whichever switches are set.
        QVERIFY(row.isNull(3));
    }

    // A command text set by hand is used as it stands and lives until the next close, unless
    // it is kept; a failing key allocation starts no row.
    void commandText_data() { engineRows("command-text"); }
    void commandText()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(prepare(sdm));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO TKART (KARTID, KODU) VALUES (1, 'A')"_s));
        TDDSet ds(nullptr, &sdm);
        ds.eTableName = u"TKART"_s;
        // The limit of 0 tells the two texts apart: the one set by hand ignores it and finds the
        // row, the composed one obeys it and finds none.
        ds.eTop = u"0"_s;
        ds.setCommandText(u"SELECT KARTID, KODU FROM TKART"_s);
        VP_VERIFY_SQL(ds.open());
        QCOMPARE(ds.fieldCount(), 2);
        QCOMPARE(ds.recordCount(), 1);
        ds.close();
        // Closing drops the text, so the next open composes from the properties again.
        QVERIFY(ds.CommandText().isEmpty());
        VP_VERIFY_SQL(ds.open());
        QCOMPARE(ds.CommandText(), u"SELECT TOP 0  * FROM [TKART] WITH(NOLOCK ) "_s);
        QCOMPARE(ds.recordCount(), 0);
        // TOP 0 brings no rows, yet all twelve columns of TKART are known.
        QCOMPARE(ds.fieldCount(), 12);

        // While the text is kept, the old SELECT TOP 0 survives the reopen and neither the cleared
        // eTop nor the new filter counts: still 0 records. Once the flag is off, the second reopen
        // composes again and finds the row with KARTID 1.
        ds.eNotClrCT = true;
        ds.eTop.clear();
        ds.eFilter = u"KARTID=1"_s;
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(ds));
        QCOMPARE(ds.recordCount(), 0);
        ds.eNotClrCT = false;
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(ds));
        QCOMPARE(ds.recordCount(), 1);

        // Without the counter table no key can be allocated. append must throw before it adds a
        // row, leaving the dataset in Browse with its one record.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE SAYACLAR"_s));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, ds.append());
        QCOMPARE(ds.state(), vp::DataSetState::Browse);
        QCOMPARE(ds.recordCount(), 1);

        // A bad filter reaches the caller and the next open composes again.
        ds.close();
        ds.eFilter = u"NOSUCHCOLUMN=1"_s;
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, ds.open());
        QVERIFY(!ds.isActive());
        // The text of the failed SELECT must not stay behind, or the next open would run it again
        // even after eFilter was corrected.
        QVERIFY(ds.CommandText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTDDSet)
#include "tst_tddset.moc"
