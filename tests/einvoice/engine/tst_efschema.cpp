/*
 * Runs the e-invoice schema upkeep against small hand-made databases and checks what it adds,
 * widens, fills and reports. makeParkHost() builds the host tables, then handing the connections
 * to TEFaturaEntegratorBase sets the upkeep going, and the assertions read the result back through
 * the host connection. The connections, the message sink and the view builder are shared engine
 * state, so a test installs them before SetConnections() and holds an EngineConnectionsReset. The
 * remaining tests call one helper directly: a column that cannot be added, and the comparison of
 * two connections' databases.
 */
#include "einvoice/model/efcodes.h"
#include "einvoice/model/efschema.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A NULL also reads as 0 through toInt(), so a test for a state that is still empty counts rows
// with IS NULL instead of reading the value.
int count(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// Names are compared without case because an engine may fold unquoted names, as PostgreSQL does to
// lower case. A missing column gives -2, which can never equal an expected length such as 50.
int columnLength(vp::sql::SqlConnection &c, const QString &table, const QString &column)
{
    for (const vp::sql::ColumnInfo &info : c.columnInfo(table)) {
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return info.length;
    }
    return -2;
}

// The park's own invoice tables as an older installation has them: EFATURADURUM allows NULL, the
// log's EFATNO is nvarchar(16).
void makeParkHost(vp::sql::SqlConnection &c, bool withLedger)
{
    c.execute(u"CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(50))"_s);
    c.execute(u"CREATE TABLE SUBELER (SUBEID INT NOT NULL PRIMARY KEY, SUBEKODU NVARCHAR(10))"_s);
    c.execute(u"CREATE TABLE OTEL_FATURA (FATID INT NOT NULL PRIMARY KEY, FATNO NVARCHAR(50), "
              u"EFATURADURUM INT, "
              "UUID NVARCHAR(38), EFATURAACIKLAMA NVARCHAR(250))"_s);
    c.execute(u"CREATE TABLE OTEL_FATISL (FATISLID INT NOT NULL PRIMARY KEY, FATID INT)"_s);
    // The two rows are the two cases of the state upkeep: FATID 1 has no state and may be filled,
    // FATID 2 has state 3 and must keep it.
    c.execute(u"INSERT INTO OTEL_FATURA (FATID, FATNO, EFATURADURUM) VALUES (1, 'A1', NULL)"_s);
    c.execute(u"INSERT INTO OTEL_FATURA (FATID, FATNO, EFATURADURUM) VALUES (2, 'A2', 3)"_s);
    // The log starts without ONIZLE and without the UUID/ISLEM index, so finding them later proves
    // that the upkeep also completes a table that already exists.
    c.execute(u"CREATE TABLE EFATURA_LOG (ID INT IDENTITY(1,1) NOT NULL, EFATNO NVARCHAR(16) NULL, "
              u"UUID NVARCHAR(50) "
              "NULL, DURUM NVARCHAR(25) NULL, TARIH DATETIME NOT NULL DEFAULT (getdate()), ISLEM "
              "NVARCHAR(25) NULL, "
              "HATAMESAJI NVARCHAR(255) NULL, ACIKLAMA NVARCHAR(250) NULL, XML NTEXT NULL)"_s);
    // MUH_HESAP is the only difference between the two hosts. With it the V4 build runs; without
    // it the upkeep reports that notice and leaves OTEL_FATURA as it was.
    if (withLedger)
        c.execute(
            u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50))"_s);
}

} // namespace

class TestEfSchema : public QObject
{
    Q_OBJECT

private slots:
    void upkeep_data()
    {
        // The engine column is declared first because newEngineRow() has already put in the
        // engine's value when ledger and accounting are streamed after it.
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<bool>("accounting");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "park-host") << true << false;
            vp::test::newEngineRow(e, "park-host-with-accounting") << true << true;
            vp::test::newEngineRow(e, "v3-guard") << false << false;
        }
    }

    void upkeep()
    {
        QFETCH(QString, engine);
        QFETCH(bool, ledger);
        QFETCH(bool, accounting);
        VP_TEST_DATABASE(db, engine);
        auto host = db->connect();
        std::unique_ptr<vp::sql::SqlConnection> acc;
        // This is a second connection to the same database, so tables made through the accounting
        // connection can be looked up through the host. Without accounting the pointer stays null,
        // and null is what SetConnections() receives.
        if (accounting)
            acc = db->connect();
        makeParkHost(*host, ledger);
        // The engine is given raw pointers to the connections. Declared after them, this object is
        // destroyed before they are.
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        // The sink has to be in place before the connections are set, since the notices checked
        // below are given during that first upkeep.
        vp::setEfInteraction(&ui);
        TEFaturaEntegratorBase::SetLogConnection(host.get());
        // No explicit call to EnsureEInvoiceSchema() follows here: the tables checked below must
        // exist once the connections are set.
        TEFaturaEntegratorBase::SetConnections(acc.get(), host.get());

        // The engine's own tables.
        for (const QString &t : { u"EFATURA_LOG"_s, u"EFATURA_DOVIZ"_s, u"EFATURA_POSTAKUTUSU"_s })
            QVERIFY2(host->tableExists(t), qPrintable(t + u' ' + ui.messages.join(u'\n')));
        QVERIFY(host->tableExists(u"EFATURA_FIRMA"_s, u"NEMRASETUP"_s));
        QVERIFY(
            host->indexExists(u"EFATURA_FIRMA"_s, u"IDX_EFATURA_FIRMA_VDNO"_s, u"NEMRASETUP"_s));
        QVERIFY(host->indexExists(u"EFATURA_LOG"_s, u"IDX_EFATURA_LOG_UUID_ISLEM"_s));
        QVERIFY(host->columnExists(u"EFATURA_LOG"_s, u"ONIZLE"_s));
        // SQLite does not enforce a declared text length, so the widening from 16 to 50 is checked
        // on the other engines only.
        if (engine != u"sqlite"_s)
            QCOMPARE(columnLength(*host, u"EFATURA_LOG"_s, u"EFATNO"_s), 50);
        QCOMPARE(count(*host, u"SELECT COUNT(*) FROM EFATURA_DOVIZ"_s), vp::kDovizCinsCount);
        // Exactly one row is expected for the lira against itself, so a doubled fill fails here as
        // well as a missing one.
        QCOMPARE(
            count(*host,
                u"SELECT COUNT(*) FROM EFATURA_DOVIZ WHERE KAYNAK = 'TRL' AND HEDEF = 'TRL'"_s),
            1);
        // Without an accounting connection there is no unit map.
        QCOMPARE(host->tableExists(u"EFATURA_BIRIM"_s), accounting);
        if (accounting)
            QCOMPARE(count(*host, u"SELECT COUNT(*) FROM EFATURA_BIRIM"_s), vp::unitCount());

        // The host's columns of every build.
        QVERIFY(host->columnExists(u"OTEL"_s, u"EFATURA_PAROLA"_s));
        QVERIFY(host->columnExists(u"SUBELER"_s, u"EARSIV_KASAKODU"_s));
        // Unlike the two columns above, SUBEVDNO is expected only when an accounting connection is
        // set.
        QCOMPARE(host->columnExists(u"SUBELER"_s, u"SUBEVDNO"_s), accounting);
        // A park host keeps its invoices in OTEL_FATURA and gets no accounting invoice tables.
        QVERIFY(!host->tableExists(u"FATISL"_s) || accounting);

        if (ledger) {
            QVERIFY(host->columnExists(u"OTEL"_s, u"WEBSUBEKODU"_s));
            QVERIFY(host->columnExists(u"OTEL_FATURA"_s, u"EFATURA_ENTREFNO"_s));
            QVERIFY(host->columnExists(u"OTEL_FATURA"_s, u"ONLINE_GONDERIM_TASIYANADI"_s));
            QVERIFY(host->columnExists(u"OTEL_FATISL"_s, u"TEVKIFATORANI"_s));
            QVERIFY(host->tableExists(u"FATURAIRSALIYE"_s));
            // The empty state becomes 0; a row's own state is kept.
            QCOMPARE(count(*host, u"SELECT EFATURADURUM FROM OTEL_FATURA WHERE FATID = 1"_s), 0);
            QCOMPARE(count(*host, u"SELECT EFATURADURUM FROM OTEL_FATURA WHERE FATID = 2"_s), 3);
            if (engine == u"postgres"_s) {
                // The insert leaves EFATURADURUM out, so the 0 has to come from the column's
                // default. The update to NULL must then be refused, which shows the column no
                // longer accepts an empty state.
                host->execute(u"INSERT INTO OTEL_FATURA (FATID, FATNO) VALUES (3, 'A3')"_s);
                QCOMPARE(
                    count(*host, u"SELECT EFATURADURUM FROM OTEL_FATURA WHERE FATID = 3"_s), 0);
                QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
                    host->execute(u"UPDATE OTEL_FATURA SET EFATURADURUM = NULL WHERE FATID = 3"_s));
                // The column was created with a length of 250, so 1200 shows that an existing
                // column was widened.
                QCOMPARE(columnLength(*host, u"OTEL_FATURA"_s, u"EFATURAACIKLAMA"_s), 1200);
            }
            // The messages are joined so that a part of the text is enough to fail. The list's own
            // contains(), used in the other branch, matches a whole message only.
            QVERIFY(!ui.messages.join(u'\n').contains(u"Corvana versiyonu"_s));
        } else {
            QVERIFY(ui.messages.contains(
                u"Corvana versiyonu V4 olduğu için lütfen V4 İçin Oluştur butonunu kullanınız."_s));
            QVERIFY(!host->columnExists(u"OTEL_FATURA"_s, u"EFATURA_ENTREFNO"_s));
            // Row 1 is still NULL, so the existing invoices were not touched either.
            QCOMPARE(
                count(*host, u"SELECT COUNT(*) FROM OTEL_FATURA WHERE EFATURADURUM IS NULL"_s), 1);
        }
        const QString currencyNotice
            = u"\""_s + host->name() + u"\" için döviz cinsleri oluşturulacak."_s;
        // One notice is expected even with accounting, where two connections point at the same
        // database.
        QCOMPARE(ui.messages.count(currencyNotice), 1);
        QCOMPARE(ui.messages.count(u"Birim cinsler oluşturulacak."_s), accounting ? 1 : 0);

        // A second run adds nothing and fills nothing again.
        const int logColumns = host->tableColumns(u"EFATURA_LOG"_s).size();
        const int invoiceColumns = host->tableColumns(u"OTEL_FATURA"_s).size();
        // The notices of the first run would otherwise still be in the list and fail the two
        // checks at the end.
        ui.messages.clear();
        // The connections set above are still in force, so the upkeep can be called on its own.
        // Equal counts before and after show that neither rows nor columns were added twice.
        EnsureEInvoiceSchema();
        QCOMPARE(count(*host, u"SELECT COUNT(*) FROM EFATURA_DOVIZ"_s), vp::kDovizCinsCount);
        QCOMPARE(host->tableColumns(u"EFATURA_LOG"_s).size(), logColumns);
        QCOMPARE(host->tableColumns(u"OTEL_FATURA"_s).size(), invoiceColumns);
        QVERIFY(!ui.messages.contains(currencyNotice));
        QVERIFY(!ui.messages.contains(u"Birim cinsler oluşturulacak."_s));
    }

    void views()
    {
        // The views are made by the build that the host calls for, after its columns.
        QString whyNot;
        auto db = vp::test::TestDatabase::create(u"sqlite"_s, &whyNot);
        QVERIFY2(db, qPrintable(whyNot));
        auto host = db->connect();
        makeParkHost(*host, true);
        vp::test::EngineConnectionsReset reset;
        QList<vp::EfBuild> builds;
        bool columnsThere = false;
        vp::efSchemaViewBuilder()
            = [&](vp::EfBuild build, vp::sql::SqlConnection *h, vp::sql::SqlConnection *a) {
                  // Appending instead of storing the last value makes a second call visible: the
                  // list would then hold two builds and the comparison would fail.
                  builds.append(build);
                  columnsThere = h == host.get() && !a
                      && h->columnExists(u"OTEL_FATURA"_s, u"EFATURA_ENTREFNO"_s);
              };
        TEFaturaEntegratorBase::SetConnections(nullptr, host.get());
        // The builder captures local variables by reference, so it is emptied before they go out
        // of scope.
        vp::efSchemaViewBuilder() = {};
        QCOMPARE(builds, QList<vp::EfBuild> { vp::EfBuild::V4 });
        QVERIFY(columnsThere);
        // Without a log connection of its own the log goes with the accounting connection: none
        // here.
        QVERIFY(!vp::efLogConnection());
    }

    void columnFailureStops()
    {
        // A column that cannot be added stops the upkeep with the error; what follows is not done.
        QString whyNot;
        auto db = vp::test::TestDatabase::create(u"sqlite"_s, &whyNot);
        QVERIFY2(db, qPrintable(whyNot));
        auto host = db->connect();
        makeParkHost(*host, true);
        // SQLite cannot add a column to a view, which gives a certain failure without damaging a
        // real table. IL is not among the view's columns, so the helper has to attempt the change.
        host->execute(u"CREATE VIEW SUBELER_V AS SELECT * FROM SUBELER"_s);
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        vp::setEfInteraction(&ui);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            vp::efEnsureColumn(*host, u"SUBELER_V"_s, { u"IL"_s, u"NVARCHAR(50)"_s }));
    }

    // Neither connection is opened: the comparison works on the settings alone. Server and
    // database names match without regard to case, while another database on the same server, or a
    // null connection, is not the same.
    void sameDatabase()
    {
        vp::sql::SqlConnection a(u"efschema-a"_s);
        vp::sql::SqlConnection b(u"efschema-b"_s);
        vp::sql::DriverSettings s;
        s.engine = vp::sql::Engine::SqlServer;
        s.host = u"sunucu\\SQL"_s;
        s.database = u"Park"_s;
        a.setSettings(s);
        s.host = u"SUNUCU\\sql"_s;
        s.database = u"PARK"_s;
        b.setSettings(s);
        QVERIFY(vp::SameDatabase(&a, &b));
        s.database = u"MUHASEBE"_s;
        b.setSettings(s);
        QVERIFY(!vp::SameDatabase(&a, &b));
        QVERIFY(!vp::SameDatabase(&a, nullptr));
    }
};

// These tests need no widgets, so they run on a core application without a display.
QTEST_GUILESS_MAIN(TestEfSchema)
#include "tst_efschema.moc"
