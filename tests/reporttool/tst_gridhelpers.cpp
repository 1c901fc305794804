// The report grid's helpers: sort to ORDER BY, wrapping, layouts stored and restored, summaries,
// lookup columns, captions, and the server-mode view that reads the result page by page.
#include "reports/tool/gridview.h"
#include "reports/tool/servermodesource.h"
#include "reports/tool/tcrvreportdesigner.h"
#include "tests/reporttool/reporttoolsupport.h"
#include "tests/support/testdata.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::reporttool;

namespace {

/// Fields without rows: the data of a view in the tests that need no database.
class FieldsOnly : public GridData
{
public:
    FieldsOnly(QStringList names, QList<vp::report::FieldType> types, bool open = true)
        : m_names(std::move(names))
        , m_types(std::move(types))
        , m_open(open)
    {
    }
    QStringList fieldNames() const override { return m_names; }
    // An index past the end gives a default FieldType, which is why several tests can pass an
    // empty type list.
    vp::report::FieldType fieldType(int i) const override { return m_types.value(i); }
    bool isOpen() const override { return m_open; }
    // A field without a label of its own answers with its name.
    QString displayLabel(const QString &f) const override { return labels.value(f, f); }
    void setDisplayLabel(const QString &f, const QString &l) override { labels.insert(f, l); }
    void setDisplayFormat(const QString &f, const QString &format) override
    {
        // Formats are only recorded, so that layoutRoundTrip can see which ones LoadGridDesign
        // handed on to the data.
        formats.insert(f, format);
    }
    QHash<QString, QString> labels;
    QHash<QString, QString> formats;

private:
    QStringList m_names;
    QList<vp::report::FieldType> m_types;
    bool m_open;
};

struct Module
{
    // Has to stay declared before sdm: members are initialised in this order, and the constructor
    // of sdm is passed ui.
    vp::test::ScriptedInteraction ui;
    TFSDM sdm { ui };
};

} // namespace

// The tests up to pageSettings work without a database, on bare views, on FieldsOnly and, where a
// designer is needed, on the data module of Module, which is not started. The last two run once
// per engine on a started ToolFixture. Problems that the helpers report to the user arrive as
// texts in the messages of the scripted interaction, so the tests compare that list instead of
// catching exceptions.
class TestGridHelpers : public QObject
{
    Q_OBJECT

private slots:
    void sortToOrderBy_data()
    {
        // Position i in both lists describes column Fi. An index of -1 with order 0 means
        // unsorted; order 1 sorts ascending and 2 descending.
        QTest::addColumn<QList<int>>("sortIndexes");
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("none") << QList<int> { -1, -1 } << QList<int> { 0, 0 } << QString();
        // F1 has sort index 0 and so comes before F0, which has 1.
        QTest::newRow("index-0-first") << QList<int> { 1, 0 } << QList<int> { 1, 1 } << u"F1,F0"_s;
        // The blank after DESC belongs to the expected text.
        QTest::newRow("descending")
            << QList<int> { 0, 1, 2 } << QList<int> { 1, 2, 1 } << u"F0,F1 DESC ,F2"_s;
        // Sort indexes of ten and more are compared as numbers.
        QList<int> many;
        QList<int> asc;
        // F0 gets index 11 and F11 gets index 0, so the columns come out in reverse. Compared as
        // text, "10" would sort before "2" and break the order.
        for (int i = 11; i >= 0; --i) {
            many << i;
            asc << 1;
        }
        QTest::newRow("twelve-columns")
            << many << asc << u"F11,F10,F9,F8,F7,F6,F5,F4,F3,F2,F1,F0"_s;
    }
    void sortToOrderBy()
    {
        QFETCH(QList<int>, sortIndexes);
        QFETCH(QList<int>, orders);
        QFETCH(QString, orderBy);
        GridTableView view(GridTableView::Mode::Plain);
        for (qsizetype i = 0; i < sortIndexes.size(); ++i) {
            GridColumn &c = view.createColumn(u"F%1"_s.arg(i));
            c.sortIndex = sortIndexes[i];
            c.sortOrder = GridSortOrder(orders[i]);
        }
        QCOMPARE(GridSortToOrderBy(view), orderBy);
        // An empty order leaves the statement as it was; any other wraps it as T and sorts
        // outside.
        QCOMPARE(AddOrderBy(u"SELECT 1"_s, orderBy),
            orderBy.isEmpty()
                ? u"SELECT 1"_s
                : u"SELECT TOP 100 PERCENT * FROM (SELECT 1) T ORDER BY "_s + orderBy);
    }

    void wrapWithFilter()
    {
        QCOMPARE(ApplyFilterToSql(u"SELECT * FROM A"_s, QString()), u"SELECT * FROM A"_s);
        // The condition goes in unchanged, its own leading and inner blanks included, with one
        // more blank after it.
        QCOMPARE(ApplyFilterToSql(u"SELECT * FROM A"_s, u"  ( 1=1  and (X = 1) )"_s),
            u"SELECT TOP 100 PERCENT * FROM (SELECT * FROM A) T WHERE   ( 1=1  and (X = 1) ) "_s);
    }

    void friendlyCaptions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("underscore") << u"MUSTERI_ADI"_s << u"Musteri Adi"_s;
        // Only an underscore between words becomes a blank; one at the end stays.
        QTest::newRow("trailing-underscore") << u"ADI_"_s << u"Adi_"_s;
        // The dotted capital İ is not lowered: in İLİ only the L changes, which gives İlİ.
        QTest::newRow("turkish-capitals") << u"ŞUBE_İLİ"_s << u"Şube İlİ"_s;
        QTest::newRow("blank") << u"toplam tutar"_s << u"Toplam Tutar"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void friendlyCaptions()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QCOMPARE(PrettyFieldLabel(field), label);
    }

    void captionsAndLabels()
    {
        FieldsOnly data({ u"MUSTERI_ADI"_s, u"TUTAR"_s }, {});
        PrettifyFieldLabels(data);
        QCOMPARE(data.labels.value(u"MUSTERI_ADI"_s), u"Musteri Adi"_s);
        // The view works on the address of data, which is declared first and so outlives it.
        auto view = CreateServerModeViewFor(&data);
        RefreshGridColumns(*view);
        // This caption is set before the prettifying and has to survive it; only column 0, still
        // without a caption of its own, is changed.
        view->column(1).caption = u"Ödenen"_s;
        PrettifyColumnCaptions(*view);
        QCOMPARE(view->column(0).caption, u"Musteri Adi"_s);
        QCOMPARE(view->column(1).caption, u"Ödenen"_s);
    }

    void layoutRoundTrip()
    {
        Module m;
        TCrvReportDesigner d(m.sdm);
        FieldsOnly data({ u"AD"_s, u"TUTAR"_s, u"TARIH"_s },
            { vp::report::FieldType::Text, vp::report::FieldType::Currency,
                vp::report::FieldType::DateTime });
        GridTableView view(GridTableView::Mode::ServerMode);
        view.setData(&data);
        // The columns come from the fields of the data, so setData has to come first and column(0)
        // is valid only after this call.
        RefreshGridColumns(view);
        GridColumn &ad = view.column(0);
        ad.caption = u"Adı"_s;
        ad.tag = 1;
        ad.groupIndex = 0;
        ad.width = 120;
        ad.headerHint = u"SELECT KOD, AD FROM KARTLAR"_s;
        ad.properties = { u"TcxLookupComboBoxProperties"_s, u"KOD"_s, u"AD"_s, {}, -1, 0 };
        GridColumn &tutar = view.column(1);
        tutar.sortOrder = GridSortOrder::Descending;
        tutar.sortIndex = 0;
        tutar.properties = { u"TcxCurrencyEditProperties"_s, {}, {}, u",0.00"_s, -1, 1 };
        GridColumn &tarih = view.column(2);
        tarih.visible = false;
        // The braces fill the properties in member order. The 1 in fifth place is the kind that is
        // checked on the loaded view.
        tarih.properties = { u"TcxDateEditProperties"_s, {}, {}, u"dd.MM.yyyy"_s, 1, -1 };
        d.DefaultValues1.insert(u"TARIH"_s, u"Date - 1"_s);
        d.DefaultValues2.insert(u"TARIH"_s, u"Date"_s);
        // The last number chooses where a sum is shown: 0 is the footer, 1 the group footer and 2
        // the group row. The number before it is the kind, so TUTAR ends with footerKind 1 and
        // groupFooterKind 5, and AD with groupKind 4.
        d.SumItems << NewGridSumItem(tutar.name, u"#,##0.00"_s, 1, 0)
                   << NewGridSumItem(tutar.name, u"0.00"_s, 5, 1)
                   << NewGridSumItem(ad.name, QString(), 4, 2);
        SaveGridDesign(&view, d);
        // The layout is INI-like UTF-8 text with a byte order mark, CRLF line ends, one section
        // per column named after its field, and a blank line between sections.
        QVERIFY(d.GridDesign.startsWith("\xEF\xBB\xBF[AD]\r\nIndex=0\r\nID=0\r\nCaption=Adı\r\n"));
        QVERIFY(d.GridDesign.contains("\r\n\r\n[TUTAR]\r\n"));

        // Into a view with the columns in another order and nothing set.
        TCrvReportDesigner loaded(m.sdm);
        // Only the layout text is handed over, so default values and sum items found in loaded
        // later can have come from nowhere else.
        loaded.GridDesign = d.GridDesign;
        // The fields come in reverse order, so a layout applied by position would fail. AD starts
        // as column 2 and has to move to 0 by its stored index.
        FieldsOnly reordered({ u"TARIH"_s, u"TUTAR"_s, u"AD"_s },
            { vp::report::FieldType::DateTime, vp::report::FieldType::Currency,
                vp::report::FieldType::Text });
        GridTableView other(GridTableView::Mode::ServerMode);
        other.setData(&reordered);
        RefreshGridColumns(other);
        LoadGridDesign(&other, loaded);
        QVERIFY(m.ui.messages.isEmpty());
        QCOMPARE(other.columnCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const GridColumn &a = view.column(i);
            const GridColumn &b = other.column(i);
            QCOMPARE(b.fieldName, a.fieldName);
            QCOMPARE(b.caption, a.caption);
            QCOMPARE(b.visible, a.visible);
            QCOMPARE(b.width, a.width);
            QCOMPARE(b.groupIndex, a.groupIndex);
            QCOMPARE(b.sortOrder, a.sortOrder);
            QCOMPARE(b.sortIndex, a.sortIndex);
            QCOMPARE(b.headerHint, a.headerHint);
            QCOMPARE(b.tag, a.tag);
            QCOMPARE(b.properties.className, a.properties.className);
            QCOMPARE(b.properties.displayFormat, a.properties.displayFormat);
            QCOMPARE(b.properties.alignment, a.properties.alignment);
        }
        QCOMPARE(other.column(0).properties.keyFieldNames, u"KOD"_s);
        QCOMPARE(other.column(2).properties.kind, 1);
        // Loading also passes the display format to the data, not only to the column.
        QCOMPARE(reordered.formats.value(u"TUTAR"_s), u",0.00"_s);
        QCOMPARE(loaded.DefaultValues1.value(u"TARIH"_s), u"Date - 1"_s);
        QCOMPARE(loaded.DefaultValues2.value(u"TARIH"_s), u"Date"_s);
        QCOMPARE(loaded.SumItems.size(), 3);
        QCOMPARE(other.column(1).summary.footerKind, 1);
        QCOMPARE(other.column(1).summary.footerFormat, u"#,##0.00"_s);
        QCOMPARE(other.column(1).summary.groupFooterKind, 5);
        QCOMPARE(other.column(0).summary.groupKind, 4);

        // The same layout written again is the same text.
        TCrvReportDesigner again(m.sdm);
        // Default values and sum items belong to the designer and not to the view, so they are
        // copied before saving to make the two texts comparable.
        again.DefaultValues1 = loaded.DefaultValues1;
        again.DefaultValues2 = loaded.DefaultValues2;
        again.SumItems = loaded.SumItems;
        SaveGridDesign(&other, again);
        // Only the columns' IDs, which the view gives, may differ.
        static const QRegularExpression ids(u"\r\nID=\\d+"_s);
        QCOMPARE(QString::fromUtf8(again.GridDesign).remove(ids),
            QString::fromUtf8(d.GridDesign).remove(ids));
    }

    void partialAndBrokenLayouts()
    {
        Module m;
        TCrvReportDesigner d(m.sdm);
        FieldsOnly data({ u"AD"_s, u"KOD"_s }, {});
        GridTableView view(GridTableView::Mode::Plain);
        view.setData(&data);
        RefreshGridColumns(view);
        // Width 77 and the sum item below are markers: they show what a layout leaves alone and
        // what it replaces.
        view.column(0).width = 77;
        view.column(1).caption = u"Kodu"_s;
        d.SumItems << NewGridSumItem(u"x"_s, {}, 1, 0);

        // An empty layout leaves the view untouched.
        LoadGridDesign(&view, d);
        QCOMPARE(view.column(0).width, 77);
        QCOMPARE(d.SumItems.size(), 1);

        // A layout of an imported .rpr: the keys it lacks keep the columns' values; a field the
        // result lacks still gets a column until the open data drops it.
        d.GridDesign
            = "\xEF\xBB\xBF[AD]\r\nIndex=1\r\nID=2\r\nCaption=Adı\r\nFieldName=AD\r\n"
              "Visible=1\r\n[ESKI]\r\nIndex=7\r\nID=8\r\nCaption=Eski\r\nFieldName=ESKI\r\n"
              "Visible=0\r\n";
        // AD moves from position 0 to 1 and KOD takes its place. ESKI asks for index 7, past the
        // end, and becomes the last column. AD keeps width 77 because its section has no width.
        LoadGridDesign(&view, d);
        // A layout that is read replaces the sum items, even when it brings none; the empty layout
        // above did not.
        QVERIFY(d.SumItems.isEmpty());
        QCOMPARE(view.columnCount(), 3);
        QCOMPARE(view.column(1).fieldName, u"AD"_s);
        QCOMPARE(view.column(1).width, 77);
        QCOMPARE(view.column(1).caption, u"Adı"_s);
        QCOMPARE(view.column(2).fieldName, u"ESKI"_s);
        QVERIFY(!view.column(2).visible);
        // The data is open and has only AD and KOD, so the refresh removes the column for ESKI.
        RefreshGridColumns(view);
        QCOMPARE(view.columnCount(), 2);
        QVERIFY(!view.columnByField(u"ESKI"_s));

        // A broken section stops the reading there with the message.
        d.GridDesign = "[AD]\r\nCaption=Birinci\r\n[KOD]\r\nProperties=TBilinmeyen\r\n"
                       "Caption=X\r\n[ESKI]\r\nCaption=Y\r\n";
        // Sections take effect one after another. AD is already changed when the unknown
        // properties class in KOD stops the reading, and ESKI is not reached. This text has no
        // byte order mark and is read all the same.
        LoadGridDesign(&view, d);
        // Comparing the whole list also proves that the two loads before this one reported
        // nothing.
        QCOMPARE(
            m.ui.messages, QStringList { u"Grid tasarım okunurken hata oluştu.\r   Alan : KOD"_s });
        QCOMPARE(view.columnByField(u"AD"_s)->caption, u"Birinci"_s);
        QVERIFY(!view.columnByField(u"ESKI"_s));

        // No view or no columns: nothing is written.
        d.GridDesign = "kept";
        // A null view is accepted; the marker text shows that neither this call nor the one with a
        // view without columns overwrites the stored layout.
        SaveGridDesign(nullptr, d);
        GridTableView empty(GridTableView::Mode::Plain);
        SaveGridDesign(&empty, d);
        QCOMPARE(d.GridDesign, QByteArray("kept"));
    }

    void summariesOntoView()
    {
        Module m;
        TCrvReportDesigner d(m.sdm);
        GridTableView view(GridTableView::Mode::Plain);
        GridColumn &c = view.createColumn(u"TUTAR"_s);
        c.summary.footerKind = 1;
        c.summary.footerFormat = u"kept"_s;
        // The three items cover three outcomes: the footer is already set and keeps its format,
        // the empty group footer is filled, and the item for an unknown column is passed over.
        d.SumItems << NewGridSumItem(c.name, u"new"_s, 1, 0)
                   << NewGridSumItem(c.name, u"0.00"_s, 3, 1)
                   << NewGridSumItem(u"NoSuchColumn"_s, u"x"_s, 2, 0);
        ApplyGridSummaries(view, d);
        QCOMPARE(c.summary.footerFormat, u"kept"_s);
        QCOMPARE(c.summary.groupFooterKind, 3);
        QCOMPARE(c.summary.groupFooterFormat, u"0.00"_s);
    }

    void pageSettings()
    {
        Module m;
        TCrvReportDesigner d(m.sdm);
        GridPageSettings s;
        s.landscape = false;
        s.leftMargin = 10000;
        s.footerCenter = u"Şube"_s;
        d.PreviewDesign = s.save();
        GridPageSettings read;
        LoadPageDesign(read, d);
        QVERIFY(!read.landscape);
        QCOMPARE(read.leftMargin, 10000);
        QCOMPARE(read.footerCenter, u"Şube"_s);
        // Text that cannot be read as page settings has to leave the target unchanged, which the
        // right margin of 1 shows.
        d.PreviewDesign = "not page settings at all";
        GridPageSettings kept;
        kept.rightMargin = 1;
        LoadPageDesign(kept, d);
        QCOMPARE(kept.rightMargin, 1);
    }

    void lookupsAndQueries_data() { vp::test::engineRows("lookups"); }
    void lookupsAndQueries()
    {
        QFETCH(QString, engine);
        // Declares and starts fx, and may skip the test for this engine, so it has to come before
        // anything that uses the database.
        VP_TOOL_FIXTURE(fx, engine);
        fx.sdm->DB.execute(u"CREATE TABLE KARTLAR (KOD NVARCHAR(10), AD NVARCHAR(50))"_s);
        fx.sdm->DB.execute(u"INSERT INTO KARTLAR (KOD, AD) VALUES ('K1', 'Bir')"_s);
        fx.sdm->DB.execute(u"INSERT INTO KARTLAR (KOD, AD) VALUES ('K2', 'İki')"_s);
        QCOMPARE(GetQueryFieldList(u"SELECT KOD, AD FROM KARTLAR"_s, fx.sdm->DB),
            (QStringList { u"KOD"_s, u"AD"_s }));
        QVERIFY(TestSql(u"SELECT KOD FROM KARTLAR"_s, fx.sdm->DB));
        // A statement that fails gives false here and does not throw.
        QVERIFY(!TestSql(u"SELECT YOK FROM KARTLAR"_s, fx.sdm->DB));

        auto d = fx.newDefinition(u"arama"_s);
        GridTableView view(GridTableView::Mode::Plain);
        GridColumn &byTable = view.createColumn(u"KOD"_s);
        // The header hint of a lookup column is its source. A bare table name is expanded to
        // SELECT * FROM KARTLAR, which gives both rows and both fields, while a hint that is
        // itself a select runs as written.
        byTable.headerHint = u"KARTLAR"_s;
        byTable.properties = { u"TcxLookupComboBoxProperties"_s, u"KOD"_s, u"AD"_s, {}, -1, -1 };
        GridColumn &bySelect = view.createColumn(u"AD"_s);
        bySelect.headerHint = u"select AD from KARTLAR where KOD = 'K2'"_s;
        bySelect.properties.className = u"TcxLookupComboBoxProperties"_s;
        GridColumn &broken = view.createColumn(u"X"_s);
        broken.caption = u"Hatalı"_s;
        // This table does not exist. The column still gets a source, but an inactive one, and the
        // other lookups open regardless.
        broken.headerHint = u"YOK_TABLO"_s;
        broken.properties.className = u"TcxLookupComboBoxProperties"_s;
        GridColumn &plain = view.createColumn(u"Y"_s);
        // Has a hint but no lookup class, so no source is created for it.
        plain.headerHint = u"KARTLAR"_s;
        OpenLookupColumns(view, *d);
        QVERIFY(byTable.lookupSource && byTable.lookupSource->isActive());
        QCOMPARE(byTable.lookupSource->recordCount(), 2);
        QCOMPARE(byTable.lookupSource->fieldCount(), 2);
        QCOMPARE(bySelect.lookupSource->recordCount(), 1);
        QVERIFY(broken.lookupSource && !broken.lookupSource->isActive());
        QVERIFY(!plain.lookupSource);
        // The message names the column by its caption and shows the SQL built from the hint; the
        // working columns add none.
        QCOMPARE(fx.ui.messages,
            QStringList {
                u"Hatalı için oluşturulan SQL hatalı.\r\n\r\nSELECT * FROM YOK_TABLO"_s });
    }

    void serverModeReadsOnePage_data() { vp::test::engineRows("server-mode"); }
    void serverModeReadsOnePage()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto c = fx.db->connect();
        c->execute(
            u"CREATE TABLE BUYUK (ID INT NOT NULL PRIMARY KEY, AD NVARCHAR(20), TUTAR FLOAT)"_s);
        // This runs as native SQL because generating a million rows differs between the engines: a
        // recursive query on SQLite, generate_series on PostgreSQL. TUTAR is half the ID, so
        // sorting by TUTAR gives the same order as sorting by ID.
        const QString fill = c->settings().engine == vp::sql::Engine::SQLite
            ? u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) "
              "INSERT INTO BUYUK SELECT I, 'Ad ' || I, I * 0.5 FROM N"_s
            : u"INSERT INTO BUYUK SELECT I, 'Ad ' || I, I * 0.5 FROM generate_series(1, 1000000) I"_s;
        c->native(fill);

        ServerModeDataSource source(*fx.sdm);
        source.setConnection(&fx.sdm->DB);
        source.setSql(u"SELECT ID, AD, TUTAR FROM BUYUK"_s);
        source.setKeyFieldNames(u"ID"_s);
        source.setPageSize(100);
        QStringList statements;
        // Records the statements sent on the main connection, so that the test can count what the
        // source really asks for.
        fx.sdm->DB.onWillExecute
            = [&](vp::sql::SqlConnection &, const QString &tsql) { statements << tsql; };
        VP_VERIFY_SQL(source.open());
        // Opening sends one statement, the first page; a count of all rows or a separate query for
        // the fields would show up here.
        QCOMPARE(statements.size(), 1);
        QCOMPARE(statements.first(), source.pageSql(0));
        QCOMPARE(source.pagesRead(), 1);
        QCOMPARE(source.rowCount(), 100);
        QCOMPARE(source.fieldNames(), (QStringList { u"ID"_s, u"AD"_s, u"TUTAR"_s }));
        QCOMPARE(source.value(0, 0).toInt(), 1);
        QCOMPARE(source.value(99, 1).toString(), u"Ad 100"_s);
        QVERIFY(source.canFetchMore({}));

        // The view scrolls: the next page, in the key's order.
        source.fetchMore({});
        // The second page is added to the first, so rowCount grows from 100 to 200 and row 150
        // holds ID 151.
        QCOMPARE(source.pagesRead(), 2);
        // It follows the last key of the page before.
        QVERIFY2(
            statements.last().contains(u"WHERE ((ID > 100))"_s), qPrintable(statements.last()));
        QCOMPARE(source.rowCount(), 200);
        QCOMPARE(source.value(150, 0).toInt(), 151);
        QCOMPARE(source.headerData(1, Qt::Horizontal).toString(), u"AD"_s);
        QCOMPARE(source.totalCount(), qint64(1000000));

        // A page let go is read again when it is shown.
        source.setCachedPages(1);
        source.fetchMore({});
        QCOMPARE(source.value(5, 0).toInt(), 6);
        // Two pages were read before, then the third, then the first again for row 5. The total
        // count added no page read.
        QCOMPARE(source.pagesRead(), 4);

        // The grid's sort goes to the server; the key keeps pages apart.
        GridTableView view(GridTableView::Mode::ServerMode);
        view.setData(&source);
        RefreshGridColumns(view);
        QCOMPARE(view.columnCount(), 3);
        view.column(2).sortOrder = GridSortOrder::Descending;
        view.column(2).sortIndex = 0;
        // The view yields "TUTAR DESC". The order is set before the source is opened again,
        // because the pages are read anew in that order.
        source.setOrderBy(GridSortToOrderBy(view));
        source.setCachedPages(16);
        statements.clear();
        VP_VERIFY_SQL(source.open());
        QCOMPARE(statements.size(), 1);
        // The greatest TUTAR, 500000, belongs to ID 1000000.
        QCOMPARE(source.value(0, 0).toInt(), 1000000);
        source.fetchMore({});
        // Row 100 is the first of the second page: 1000000 less 100 is 999900, so no row is lost
        // or repeated at the page border.
        QCOMPARE(source.value(100, 0).toInt(), 999900);
        // The hook refers to the local list of statements, which is destroyed before fx. It has to
        // be removed so that statements sent while fx is torn down do not reach a dead list.
        fx.sdm->DB.onWillExecute = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
