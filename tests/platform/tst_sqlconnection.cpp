// The connection's statements with bound values (kept prepared, dates bound as stored, the text
// the events and the trace see), inserts that give their key back, and SQLite's write-ahead log
// with the refusal of a transaction that would write two files, on SQLite and PostgreSQL.
#include "platform/sql/sqlconnection.h"
#include "tests/support/testdatabase.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using vp::sql::Engine;

namespace {

void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

void fillCards(vp::sql::SqlConnection &c)
{
    c.execute(u"CREATE TABLE KART (KARTID INT NOT NULL PRIMARY KEY, KARTNO NVARCHAR(25) NULL, "
              u"TARIH DATETIME NULL, TUTAR FLOAT NULL)"_s);
    const vp::sql::SqlDialect &d = c.dialect();
    c.execute(
        u"INSERT INTO KART (KARTID, KARTNO, TARIH, TUTAR) VALUES (1, N'10000001', %1, 12.5)"_s.arg(
            d.dateLiteral(QDate(2026, 7, 1))));
    c.execute(
        u"INSERT INTO KART (KARTID, KARTNO, TARIH, TUTAR) VALUES (2, N'Çınar''ın', %1, -3)"_s.arg(
            d.dateTimeLiteral(QDateTime(QDate(2026, 7, 1), QTime(14, 30, 5)))));
}

} // namespace

class TstSqlConnection : public QObject
{
    Q_OBJECT

private slots:
    // A bound value finds the row a literal of the same value stored: text with quotes and
    // Turkish letters, numbers, days and date-times (SQLite keeps them as text).
    void boundValues_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("found");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "text")
                << u"KARTNO=?"_s << QVariantList { u"10000001"_s } << 1;
            vp::test::newEngineRow(e, "quote and letters")
                << u"KARTNO=?"_s << QVariantList { u"Çınar'ın"_s } << 2;
            vp::test::newEngineRow(e, "text that is SQL")
                << u"KARTNO=?"_s << QVariantList { u"1' OR '1'='1"_s } << 0;
            vp::test::newEngineRow(e, "number") << u"TUTAR<?"_s << QVariantList { 0 } << 2;
            vp::test::newEngineRow(e, "day")
                << u"TARIH=?"_s << QVariantList { QDate(2026, 7, 1) } << 1;
            vp::test::newEngineRow(e, "date-time")
                << u"TARIH=?"_s << QVariantList { QDateTime(QDate(2026, 7, 1), QTime(14, 30, 5)) }
                << 2;
            vp::test::newEngineRow(e, "mark in a literal")
                << u"KARTNO<>'?' AND KARTID=?"_s << QVariantList { 1 } << 1;
            vp::test::newEngineRow(e, "null")
                << u"ISNULL(TUTAR, 0)=ISNULL(?, 0)"_s << QVariantList { QVariant() } << 0;
        }
    }
    void boundValues()
    {
        QFETCH(QString, engine);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QFETCH(int, found);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(fillCards(*c));
        QVariant id;
        VP_VERIFY_SQL(
            id = c->scalar(
                u"SELECT TOP 1 KARTID FROM KART WITH(NOLOCK) WHERE "_s + condition, values));
        QCOMPARE(id.toInt(), found);
    }

    // A statement run again is neither translated nor prepared again: after its first run each
    // run is one call; the events see the text with its marks, the trace the values written
    // in; a connection opened again prepares its statements anew.
    void keptStatements_data() { engineRows("kept"); }
    void keptStatements()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(fillCards(*c));
        QStringList seen;
        QStringList shown;
        c->onWillExecute = [&](vp::sql::SqlConnection &conn, const QString &tsql) {
            seen << tsql;
            shown << conn.statementText(tsql);
        };
        const QString sql = u"SELECT COUNT(*) FROM KART WITH(NOLOCK) WHERE KARTNO=? AND TARIH>=?"_s;
        const QDate day(2026, 7, 1);
        QCOMPARE(c->scalar(sql, { u"Çınar'ın"_s, day }).toInt(), 1);
        QCOMPARE(seen, QStringList { sql });
        QCOMPARE(shown.first(),
            u"SELECT COUNT(*) FROM KART WITH(NOLOCK) WHERE KARTNO="_s
                + c->dialect().stringLiteral(u"Çınar'ın"_s, true) + u" AND TARIH>="_s
                + c->dialect().dateLiteral(day));
        QVERIFY(c->boundValues().isEmpty());
        for (int i = 0; i < 20; ++i) {
            const quint64 before = c->calls().calls;
            QCOMPARE(c->scalar(sql, { i % 2 ? u"10000001"_s : u"x"_s, day }).toInt(), i % 2);
            QCOMPARE(c->calls().calls - before, 1u);
        }
        if (c->settings().engine == Engine::PostgreSQL) {
            QSqlQuery q = c->native(u"SELECT COUNT(*) FROM pg_prepared_statements"_s);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // A result read to its end holds nothing open on the engine: a write of the connection
        // that follows cannot meet an old read of its own.
        {
            QSqlQuery &rows = c->query(u"SELECT KARTID FROM KART WHERE TUTAR<>?"_s, { 1000 });
            int n = 0;
            while (rows.next())
                ++n;
            QCOMPARE(n, 2);
        }
        if (c->settings().engine == Engine::SQLite) {
            const QVariant handle = c->database().driver()->handle();
            sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
            for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st;
                 st = sqlite3_next_stmt(h, st))
                QVERIFY2(!sqlite3_stmt_busy(st), sqlite3_sql(st));
        }
        c->close();
        VP_VERIFY_SQL(c->open());
        QCOMPARE(c->scalar(sql, { u"10000001"_s, day }).toInt(), 1);
        QCOMPARE(c->execute(u"UPDATE KART SET TUTAR=? WHERE KARTID=?"_s, { 7.25, 1 }), 1);
        QCOMPARE(c->execute(u"UPDATE KART SET TUTAR=? WHERE KARTID=?"_s, { 8, 3 }), 0);
        QCOMPARE(c->scalar(u"SELECT TUTAR FROM KART WHERE KARTID=1"_s).toDouble(), 7.25);
    }

    // An insert gives back the key the server gave its auto-increment column, in its own
    // statement; a refused insert reaches the events as a failure.
    void insertKey_data() { engineRows("insert key"); }
    void insertKey()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(c->execute(u"CREATE TABLE SATIR (COUNTER INT IDENTITY(1,1) NOT NULL PRIMARY "
                                 u"KEY, NOTE NVARCHAR(20) NULL)"_s));
        QStringList failures;
        c->onExecuteComplete
            = [&](vp::sql::SqlConnection &, const QString &tsql, const vp::sql::SqlError *error) {
                  if (error)
                      failures << tsql;
              };
        for (int expected = 1; expected <= 3; ++expected) {
            QVariant key;
            VP_VERIFY_SQL(key = c->insertReturningKey(u"INSERT INTO [SATIR] ([NOTE]) VALUES (?)"_s,
                              { u"a%1"_s.arg(expected) }, u"SATIR"_s, u"COUNTER"_s));
            QCOMPARE(key.toInt(), expected);
        }
        QCOMPARE(c->scalar(u"SELECT MAX(COUNTER) FROM SATIR"_s).toInt(), 3);
        QCOMPARE(c->scalar(u"SELECT NOTE FROM SATIR WHERE COUNTER=2"_s).toString(), u"a2"_s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            c->insertReturningKey(
                u"INSERT INTO [SATIR] ([YOK]) VALUES (?)"_s, { 1 }, u"SATIR"_s, u"COUNTER"_s));
        QCOMPARE(failures.size(), 1);
    }

    // SQLite files, the attached ones too, are in write-ahead-log mode with full sync.
    void writeAheadLog()
    {
        VP_TEST_DATABASE(db, u"sqlite"_s);
        auto c = db->connect();
        VP_VERIFY_SQL(c->execute(u"CREATE TABLE NEMRASETUP..AYAR (KODU NVARCHAR(10) NULL)"_s));
        for (const QString &schema : { u"main"_s, u"NEMRASETUP"_s }) {
            QSqlQuery mode = c->native(u"PRAGMA \"%1\".journal_mode"_s.arg(schema));
            QVERIFY(mode.next());
            QCOMPARE(mode.value(0).toString(), u"wal"_s);
            QSqlQuery sync = c->native(u"PRAGMA \"%1\".synchronous"_s.arg(schema));
            QVERIFY(sync.next());
            QCOMPARE(sync.value(0).toInt(), 2);
        }
    }

    // A transaction that writes the company file and an attached one is refused on SQLite,
    // where the log commits each file on its own, and leaves both as they were; PostgreSQL's
    // schemas are one database and commit together.
    void twoFiles_data() { engineRows("two files"); }
    void twoFiles()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(c->execute(u"CREATE TABLE NEMRASETUP..AYAR (KODU NVARCHAR(10) NULL)"_s));
        VP_VERIFY_SQL(c->execute(u"CREATE TABLE YEREL (KODU NVARCHAR(10) NULL)"_s));
        const auto rows = [&c] {
            return c->scalar(u"SELECT COUNT(*) FROM YEREL"_s).toInt() * 10
                + c->scalar(u"SELECT COUNT(*) FROM NEMRASETUP..AYAR"_s).toInt();
        };
        VP_VERIFY_SQL(c->beginTransaction());
        VP_VERIFY_SQL(c->execute(u"INSERT INTO YEREL (KODU) VALUES ('a')"_s));
        VP_VERIFY_SQL(c->execute(u"INSERT INTO NEMRASETUP..AYAR (KODU) VALUES ('a')"_s));
        if (c->settings().engine == Engine::SQLite) {
            try {
                c->commit();
                QFAIL("a transaction over two files was committed");
            } catch (const vp::sql::SqlError &e) {
                QVERIFY2(e.message().contains(u"birden çok veri tabanı dosyasına"_s),
                    qPrintable(e.message()));
            }
            QVERIFY(c->inTransaction());
            VP_VERIFY_SQL(c->rollback());
            QCOMPARE(rows(), 0);
        } else {
            VP_VERIFY_SQL(c->commit());
            QCOMPARE(rows(), 11);
        }
        // One file at a time is a transaction like any other.
        VP_VERIFY_SQL(c->beginTransaction());
        VP_VERIFY_SQL(c->execute(u"INSERT INTO YEREL (KODU) VALUES ('b')"_s));
        VP_VERIFY_SQL(c->commit());
        QCOMPARE(rows() / 10, c->settings().engine == Engine::SQLite ? 1 : 2);
        // So is one that writes only the attached file, though the company file's lock is taken
        // at its start.
        const int attachedBefore = rows() % 10;
        VP_VERIFY_SQL(c->beginTransaction());
        VP_VERIFY_SQL(c->execute(u"INSERT INTO NEMRASETUP..AYAR (KODU) VALUES ('b')"_s));
        VP_VERIFY_SQL(c->commit());
        QCOMPARE(rows() % 10, attachedBefore + 1);
    }
};

QTEST_GUILESS_MAIN(TstSqlConnection)
#include "tst_sqlconnection.moc"
