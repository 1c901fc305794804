// The list form's FORMLAR row without a screen: made from the design's values and read back, the
// window and the required fields saved, the design removed, the group tabs, the tables that hold
// a row being deleted, and the stock of pasted rows.
#include "core/sqlquote.h"
#include "forms/stddevlist.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::stddev::FormDesign;

namespace {

// Makes the two tables that FormDesign works on. A test using FORMLAR or FORMDETAY has to call it
// first, straight after its fixture is made.
void prepare(TFSDM &sdm)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::formdetay() })
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
}

// A result that is NULL or not a number also reads as 0, because QVariant::toInt falls back to it.
int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }

// Reads one column straight from the table, so a test can see what was really written and not what
// FormRow makes of it. The column name goes into the SQL as it is, the form name is quoted.
QString stored(TFSDM &sdm, const QString &column, const QString &form = u"FMUSTERI"_s)
{
    return sdm.DB.scalar(u"SELECT "_s + column + u" FROM FORMLAR WHERE FORMADI="_s + SqlQuote(form))
        .toString();
}

} // namespace

// Each test runs once for every engine its data function lists and builds its own fixture, tables
// and rows, so no test relies on what another one left behind.
class TstStdDevList : public QObject
{
    Q_OBJECT

private slots:
    void rowMadeFromTheDesign_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("maxRows");
        QTest::addColumn<bool>("maxRowsStored");
        for (const QString &e : vp::test::testEngines()) {
            // The blank in front is deliberate: the count has to be stored as 25 without it.
            vp::test::newEngineRow(e, "record count") << u" 25"_s << true;
            // A text that is not a number is stored as NULL, not as 0 and not as the text.
            vp::test::newEngineRow(e, "no record count") << u"hepsi"_s << false;
        }
    }
    void rowMadeFromTheDesign()
    {
        QFETCH(QString, engine);
        QFETCH(QString, maxRows);
        QFETCH(bool, maxRowsStored);
        VP_CORE_FIXTURE(fx, engine);
        prepare(*fx.sdm);
        vp::stddev::DesignValues design;
        design.caption = u"Müşteri"_s;
        design.detailCaption = u"Notlar"_s;
        design.maximized = true;
        design.maxRows = maxRows;
        design.listEditable = true;
        design.tableName = u"MUSTERI"_s;
        // This value and the next two are longer than their columns, so that the cut can be seen
        // in the stored row.
        design.filter = QString(200, u'F');
        design.columns = QString(120, u'C');
        design.order = u"MUSTERIID, KODU, ADI"_s;
        design.width = 640;
        design.height = 480;
        design.dateField = u"TARIH"_s;
        design.periodCode = 3;

        // There is no row for this form yet, so the call has to insert one from the design and
        // return it. An empty result means failure, and the message then shows what the user would
        // have seen.
        std::optional<vp::stddev::FormRow> row
            = FormDesign(*fx.sdm, u"FMUSTERI"_s).readOrCreate(design);
        QVERIFY2(row, qPrintable(fx.ui.messages.join(u" | "_s)));
        QCOMPARE(row->listCaption, u"Müşteri"_s);
        // The design has one caption, and it fills both the list's and the record's title.
        QCOMPARE(row->recordCaption, u"Müşteri"_s);
        QCOMPARE(row->detailCaption, u"Notlar"_s);
        // No design value sets this switch; a new row starts with it on.
        QVERIFY(row->designActive);
        QVERIFY(row->maximized);
        // The marker text keeps a missing value apart from an empty one, which a plain comparison
        // of strings could blur.
        QCOMPARE(row->maxRows.value_or(u"<NULL>"_s), maxRowsStored ? u"25"_s : u"<NULL>"_s);
        QVERIFY(row->listEditable);
        QVERIFY(!row->detailEditable);
        QCOMPARE(row->width, 640);
        QCOMPARE(row->dateField, u"TARIH"_s);
        QCOMPARE(row->periodCode, 3);
        // Texts are cut to their columns.
        QCOMPARE(stored(*fx.sdm, u"EFILTER"_s), QString(150, u'F'));
        QCOMPARE(stored(*fx.sdm, u"ECOLUMNS"_s), QString(100, u'C'));
        // Just the first 15 of the 20 characters are kept, which here ends exactly after KODU.
        QCOMPARE(stored(*fx.sdm, u"EORDER"_s), u"MUSTERIID, KODU"_s);
        QCOMPARE(stored(*fx.sdm, u"ETABLENAME"_s), u"MUSTERI"_s);

        // A row once made is read as it stands: other design values change nothing.
        design.caption = u"Başka"_s;
        // A second FormDesign object is used, so the answer has to come from the table and not
        // from anything the first one may remember.
        row = FormDesign(*fx.sdm, u"FMUSTERI"_s).readOrCreate(design);
        QVERIFY(row);
        QCOMPARE(row->listCaption, u"Müşteri"_s);
        // Reading again must not insert a second row for the same form.
        QCOMPARE(count(*fx.sdm, u"SELECT COUNT(*) FROM FORMLAR"_s), 1);
    }

    void storedRowRead_data() { vp::test::engineRows("rules"); }
    void storedRowRead()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        prepare(*fx.sdm);
        // The row is written by hand to hold what a design would not: a NULL switch, blanks around
        // the detail table's name, faulty label pairs, and no height or record count at all.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO FORMLAR (FORMADI,LBASLIK,KBASLIK,DBASLIK,WSTATE,WIDTH,TABGENISLIK,"
            "ZORUNLUALAN,ETIKETLER,TABALAN,TABS,KAYITSAYFASIAKTIF,DETAYTABLO,TASARIMAKTIF) "
            "VALUES ('FMUSTERI','Liste','Kayıt','Liste',0,800,40,'KODU,ADI,',"
            "'lblKodu=Kodu;AEkle=Yeni;=Boş;Eşitsiz;lblAdi=Son','ADI','&1 Ali',1,' MUSTERINOT ',"
            "NULL)"_s));
        // The design passed in is empty, so every value checked below has to come from the stored
        // row.
        const std::optional<vp::stddev::FormRow> row
            = FormDesign(*fx.sdm, u"FMUSTERI"_s).readOrCreate({});
        QVERIFY(row);
        QCOMPARE(row->listCaption, u"Liste"_s);
        QCOMPARE(row->recordCaption, u"Kayıt"_s);
        QVERIFY(!row->maximized);
        QCOMPARE(row->width, 800);
        // HEIGHT was not given in the INSERT; a NULL number reads as 0, while a NULL record count
        // stays an empty optional.
        QCOMPARE(row->height, 0);
        QCOMPARE(row->tabWidth, 40);
        QVERIFY(!row->maxRows);
        QCOMPARE(row->requiredFields, u"KODU,ADI,"_s);
        QVERIFY(row->recordPageActive);
        // The stored name has a blank on either side, and both are taken off on reading.
        QCOMPARE(row->detailTable, u"MUSTERINOT"_s);
        // A NULL design switch counts as on.
        QVERIFY(row->designActive);
        QCOMPARE(row->groupField, u"ADI"_s);
        QCOMPARE(row->groupTexts, u"&1 Ali"_s);
        // Pairs without a name or "=" are skipped; the text after the last ";" is unfinished.
        using Label = QPair<QString, QString>;
        // Of the five pieces in ETIKETLER two are left: "=Boş" has no name, "Eşitsiz" has no
        // equals sign, and "lblAdi=Son" has no semicolon after it. The order of the text is kept.
        QCOMPARE(
            row->labels, (QList<Label> { { u"lblKodu"_s, u"Kodu"_s }, { u"AEkle"_s, u"Yeni"_s } }));
    }

    void windowAndRequiredFields_data() { vp::test::engineRows("rules"); }
    void windowAndRequiredFields()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        prepare(*fx.sdm);
        FormDesign design(*fx.sdm, u"FMUSTERI"_s);
        // Without a row there is no window at all, which a caller can tell apart from a window of
        // size 0.
        QCOMPARE(design.storedWindow().has_value(), false);
        QVERIFY(design.readOrCreate({ .caption = u"Müşteri"_s, .width = 300, .height = 200 }));
        std::optional<vp::stddev::StoredWindow> window = design.storedWindow();
        QVERIFY(window);
        QCOMPARE(window->width, 300);
        QVERIFY(!window->maximized);

        // The values are the maximized flag, the width and the height, in that order. The row made
        // above has to exist for them to be stored in.
        VP_VERIFY_SQL(design.saveWindow({ true, 900, 700 }));
        window = design.storedWindow();
        QVERIFY(window);
        QVERIFY(window->maximized);
        QCOMPARE(window->height, 700);

        design.saveRequiredFields(u"KODU,"_s);
        QCOMPARE(stored(*fx.sdm, u"ZORUNLUALAN"_s), u"KODU,"_s);
        QCOMPARE(design.formListFilter(), u"FORMADI='FMUSTERI'"_s);
    }

    void designRemoved_data() { vp::test::engineRows("rules"); }
    void designRemoved()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        prepare(*fx.sdm);
        // Two forms are made, so that the test can see that removing one leaves the other's rows
        // alone.
        for (const QString &form : { u"FMUSTERI"_s, u"FSTOK"_s }) {
            QVERIFY(FormDesign(*fx.sdm, form).readOrCreate({ .caption = form }));
            // The length of the name serves as a key: 8 for FMUSTERI and 5 for FSTOK, so the two
            // rows do not clash.
            VP_VERIFY_SQL(
                fx.sdm->DB.execute(u"INSERT INTO FORMDETAY (FORMDETAYID,FORMADI) VALUES ("_s
                    + QString::number(form.size()) + u","_s + SqlQuote(form) + u")"_s));
        }
        FormDesign(*fx.sdm, u"FMUSTERI"_s).remove();
        for (const QString &table : { u"FORMLAR"_s, u"FORMDETAY"_s }) {
            QCOMPARE(
                count(*fx.sdm, u"SELECT COUNT(*) FROM "_s + table + u" WHERE FORMADI='FMUSTERI'"_s),
                0);
            QCOMPARE(
                count(*fx.sdm, u"SELECT COUNT(*) FROM "_s + table + u" WHERE FORMADI='FSTOK'"_s),
                1);
        }
        QVERIFY(fx.ui.messages.isEmpty());

        // A failure of one table is shown; the other table's rows still go.
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"DROP TABLE FORMDETAY"_s));
        // The missing table costs exactly one message, and the FORMLAR row is deleted in spite of
        // it. FMUSTERI went earlier, so the table ends up empty.
        FormDesign(*fx.sdm, u"FSTOK"_s).remove();
        QCOMPARE(fx.ui.messages.size(), 1);
        QCOMPARE(count(*fx.sdm, u"SELECT COUNT(*) FROM FORMLAR"_s), 0);
    }

    void groupTabs_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("groupSql");
        QTest::addColumn<QString>("groupTexts");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("refused");
        const QString query = u"SELECT KODU FROM GRUP ORDER BY KODU"_s;
        for (const QString &e : vp::test::testEngines()) {
            // A query that returns rows wins over the fixed texts: "&1 X" does not appear. The
            // values are numbered from 1 after the HEPSI tab.
            vp::test::newEngineRow(e, "query")
                << query << u"&1 X"_s << QStringList { u"&0 HEPSI"_s, u"&1 A"_s, u"&2 B"_s }
                << false;
            // Both kinds of line end separate the texts, and the empty line between X and Y makes
            // no tab.
            vp::test::newEngineRow(e, "texts")
                << QString() << u"&1 X\r\n\r\n&2 Y\n&3 Z"_s
                << QStringList { u"&0 HEPSI"_s, u"&1 X"_s, u"&2 Y"_s, u"&3 Z"_s } << false;
            // When the query finds nothing, the fixed texts are used as if there were no query.
            vp::test::newEngineRow(e, "query without rows")
                << u"SELECT KODU FROM GRUP WHERE 1=0"_s << u"&1 X"_s
                << QStringList { u"&0 HEPSI"_s, u"&1 X"_s } << false;
            // Refused, and with no texts to fall back on there are no tabs, not even HEPSI.
            vp::test::newEngineRow(e, "not a select")
                << u"DELETE FROM GRUP"_s << QString() << QStringList {} << true;
            // Beginning with SELECT is not enough: the second statement makes the whole text
            // refused, its first half included, and the fixed texts take over.
            vp::test::newEngineRow(e, "a second statement")
                << query + u"; DELETE FROM GRUP"_s << u"&1 X"_s
                << QStringList { u"&0 HEPSI"_s, u"&1 X"_s } << true;
            // Blanks count as empty for both values. This gives no tabs but is not a refusal, so
            // the trace stays silent.
            vp::test::newEngineRow(e, "none") << u"  "_s << u" "_s << QStringList {} << false;
        }
    }
    void groupTabs()
    {
        QFETCH(QString, engine);
        QFETCH(QString, groupSql);
        QFETCH(QString, groupTexts);
        QFETCH(QStringList, tabs);
        QFETCH(bool, refused);
        VP_CORE_FIXTURE(fx, engine);
        VP_VERIFY_SQL(vp::ensureTable(
            fx.sdm->DB, { u"GRUP"_s, { { u"KODU"_s, vp::ColumnKind::Text, 10 } } }));
        // B goes in before A, so the expected order A, B can come just from the query's ORDER BY.
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO GRUP (KODU) VALUES ('B')"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO GRUP (KODU) VALUES ('A')"_s));
        // The trace has to be switched on before groupTabs runs, or there would be no lines to
        // look for the refusal in.
        fx.sdm->sqlPanelActive = true;

        QCOMPARE(FormDesign(*fx.sdm, u"FGRUP"_s).groupTabs(groupSql, groupTexts), tabs);
        // A refused text runs nothing and says so in the trace.
        QCOMPARE(count(*fx.sdm, u"SELECT COUNT(*) FROM GRUP"_s), 2);
        // Both memos are joined, so the test does not depend on which of them gets the refusal.
        const QStringList trace = fx.sdm->sqlPanel.lines(vp::SqlTracePanel::Memo::Sql)
            + fx.sdm->sqlPanel.lines(vp::SqlTracePanel::Memo::SqlError);
        QCOMPARE(trace.join(u'\n').contains(u"TABSQL bir SELECT değil"_s), refused);
    }

    void tablesHoldingRow_data() { vp::test::engineRows("rules"); }
    void tablesHoldingRow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // The tables are made with real primary and foreign keys. tablesHoldingRow is given just
        // MUSTERI, its key and a value, so it has to find the names of the referring tables in the
        // database itself.
        VP_VERIFY_SQL(fx.sdm->DB.native(
            u"CREATE TABLE MUSTERI (MUSTERIID INTEGER PRIMARY KEY, KODU VARCHAR(10))"_s));
        for (const QString &table : { u"MUSTERI_NOT"_s, u"MUSTERI_ADRES"_s })
            VP_VERIFY_SQL(fx.sdm->DB.native(u"CREATE TABLE "_s + table
                + u" (ID INTEGER PRIMARY KEY, MUSTERIID INTEGER REFERENCES MUSTERI (MUSTERIID))"_s));
        // Customer 1 has an address and no note, customer 2 has neither. This is what sets the two
        // calls below apart.
        for (const QString &sql : { u"INSERT INTO MUSTERI (MUSTERIID,KODU) VALUES (1,'M1')"_s,
                 u"INSERT INTO MUSTERI (MUSTERIID,KODU) VALUES (2,'M2')"_s,
                 u"INSERT INTO MUSTERI_ADRES (ID,MUSTERIID) VALUES (1,1)"_s })
            VP_VERIFY_SQL(fx.sdm->DB.execute(sql));
        const QStringList keys { u"MUSTERIID"_s };
        // The tables that hold the row; when none does, every table that refers.
        QCOMPARE(vp::stddev::tablesHoldingRow(fx.sdm->DB, u"MUSTERI"_s, keys, { 1 }),
            QStringList { u"MUSTERI_ADRES"_s });
        QStringList all = vp::stddev::tablesHoldingRow(fx.sdm->DB, u"MUSTERI"_s, keys, { 2 });
        // Sorted because the order in which an engine lists its references is not part of the
        // rule.
        all.sort();
        QCOMPARE(all, (QStringList { u"MUSTERI_ADRES"_s, u"MUSTERI_NOT"_s }));
        // A key the references do not use counts nothing.
        all = vp::stddev::tablesHoldingRow(fx.sdm->DB, u"MUSTERI"_s, { u"KODU"_s }, { u"M1"_s });
        // M1 does have an address, but the references use MUSTERIID and not KODU, so the row
        // cannot be counted and both referring tables are named.
        QCOMPARE(all.size(), 2);
    }

    void stockOfPastedRows_data() { vp::test::engineRows("rules"); }
    void stockOfPastedRows()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // STOK does not exist yet, and the lookup has to answer with a null value.
        QVERIFY(vp::stddev::StockLookup(*fx.sdm).stockId(true, u"Su"_s).isNull());
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB,
            { u"STOK"_s,
                { { u"STOKID"_s, vp::ColumnKind::Integer }, { u"KODU"_s, vp::ColumnKind::Text, 10 },
                    { u"ADI"_s, vp::ColumnKind::Text, 30 } } }));
        VP_VERIFY_SQL(
            fx.sdm->DB.execute(u"INSERT INTO STOK (STOKID,KODU,ADI) VALUES (7,'S7','Su')"_s));
        // A new object is made now that the table exists, so the result does not hang on what the
        // first one found.
        vp::stddev::StockLookup stock(*fx.sdm);
        // The flag chooses the column: true searches by ADI, false by KODU. The last check below
        // shows that a name is not found among the codes.
        QCOMPARE(stock.stockId(true, u"Su"_s).toInt(), 7);
        QCOMPARE(stock.stockId(false, u"S7"_s).toInt(), 7);
        QVERIFY(stock.stockId(false, u"Su"_s).isNull());
    }
};

QTEST_GUILESS_MAIN(TstStdDevList)
#include "tst_stddevlist.moc"
