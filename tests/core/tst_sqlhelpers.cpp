// The shared SQL routines: the query-or-command rule, literals and list filters, execution on the
// work datasets, scalar lookups, the audit row, the currency rows and the rate lookup.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The tests without a database (the query rule, literals, pick lists) call static functions of
// TFSDM and compare text. The others build a fixture per engine and go through its module, or
// through one made with a user interface of their own when they must see or answer a dialog. Login
// state and configuration values are set inside a test, and the login state is put back at its end
// because it would otherwise reach the next row.
class TstSqlHelpers : public QObject
{
    Q_OBJECT

private:
    // Switches the setting that decides how a failed statement ends: with "1" the operation is
    // stopped by SilentAbort after its message, with "0" the routine returns false. It stands
    // outside the slots, so Qt Test does not take it for a test.
    static void showErrors(TFSDM &sdm, bool show)
    {
        sdm.WriteConfigValue(
            u"Error Handling"_s, u"Error Mesajlarini Goster"_s, show ? u"1"_s : u"0"_s);
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // The rows mark the edges of the rule: the text is a query when an upper-case SELECT starts
    // after no more than two characters. A carriage return with a line feed uses up both, and the
    // third blank already turns the text into a command. WITH and EXEC count as commands even
    // where they would return rows.
    void queryOrCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("query");
        QTest::newRow("select") << u"SELECT 1"_s << true;
        QTest::newRow("one blank") << u" SELECT 1"_s << true;
        QTest::newRow("two blanks") << u"  SELECT 1"_s << true;
        QTest::newRow("line break") << u"\r\nSELECT 1"_s << true;
        QTest::newRow("three blanks") << u"   SELECT 1"_s << false;
        QTest::newRow("lower case") << u"select 1"_s << false;
        QTest::newRow("with") << u"WITH A AS (SELECT 1 X) SELECT X FROM A"_s << false;
        QTest::newRow("exec") << u"EXEC SPREADID2 'A'"_s << false;
        QTest::newRow("update") << u"UPDATE T SET A=1"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void queryOrCommand()
    {
        QFETCH(QString, text);
        QFETCH(bool, query);
        // The rule is a static function of the text alone, so no fixture is needed.
        QCOMPARE(TFSDM::isQueryText(text), query);
    }

    // The calls under test are made here, while the rows are built, and the test itself just
    // compares two strings. A crash in one of them would therefore show up before the first row
    // runs.
    void literals_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote O'Brien") << SqlQuote(u"O'Brien"_s) << u"'O''Brien'"_s;
        // A null string becomes an empty literal, not the word NULL.
        QTest::newRow("quote empty") << SqlQuote(QString()) << u"''"_s;
        // Made valid Unicode first: neither may change where the literal ends.
        QTest::newRow("quote lone high surrogate")
            << SqlQuote(QString(QChar(0xD800)) + u"'x"_s) << u"'\uFFFD''x'"_s;
        QTest::newRow("quote lone low surrogate")
            << SqlQuote(u"a"_s + QChar(0xDC00)) << u"'a\uFFFD'"_s;
        // A complete pair is one valid character and must pass unchanged, unlike its halves in the
        // two rows above.
        QTest::newRow("quote surrogate pair kept") << SqlQuote(u"😀"_s) << u"'😀'"_s;
        // The string has three characters, with the NUL in the middle. It is replaced, so the text
        // after it is kept and the literal still gets its closing quote.
        QTest::newRow("quote nul") << SqlQuote(u"a\0b"_s) << u"'a\uFFFDb'"_s;
        // With true as the second argument the literal gets the N prefix of SQL Server, and the
        // quote and the lone surrogate are treated as without it.
        QTest::newRow("quote unicode literal") << vp::sql::SqlDialect(vp::sql::Engine::SqlServer)
                                                      .stringLiteral(u"a'"_s + QChar(0xD800), true)
                                               << u"N'a''\uFFFD'"_s;
        // The commas that frame the list produce no empty codes: ",01,02," gives two values, and
        // the bare "01" of the next row works as well.
        QTest::newRow("branches framed")
            << TFSDM::BranchCodeListFilter(u",01,02,"_s)
            << u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('01','02') )) "_s;
        QTest::newRow("branches bare") << TFSDM::BranchCodeListFilter(
            u"01"_s) << u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('01') )) "_s;
        QTest::newRow("branch with quote")
            << TFSDM::BranchCodeListFilter(u"0'1"_s)
            << u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('0''1') )) "_s;
        // A list without any code gives a condition that is true for all rows, so the caller can
        // still join it to others with AND.
        QTest::newRow("branches blank") << TFSDM::BranchCodeListFilter(u"   "_s) << u" 1=1 "_s;
        QTest::newRow("branches only commas") << TFSDM::BranchCodeListFilter(u",,"_s) << u" 1=1 "_s;
        // The column holds a list framed by commas, so each word is searched for with its commas
        // and A does not match inside AB. The last term also lets through rows whose list is empty
        // or NULL.
        QTest::newRow("like A,B") << TFSDM::BuildLikeListFilter(u"A,B"_s, u"F"_s)
                                  << u"(F LIKE '%,A,%') OR (F LIKE '%,B,%') OR  ISNULL(F,'')=''"_s;
        // Without words the result is an empty text, not the 1=1 of the branch filter, and the
        // term for empty lists is left out too.
        QTest::newRow("like empty") << TFSDM::BuildLikeListFilter(QString(), u"F"_s) << QString();
        // The signs % and _ are escaped so that they stand for themselves. The ESCAPE clause
        // appears here because the word needed it; the plain words above are written without one.
        QTest::newRow("like wildcard") << TFSDM::BuildLikeListFilter(
            u"5%_"_s, u"F"_s) << u"(F LIKE '%,5\\%\\_,%' ESCAPE '\\') OR  ISNULL(F,'')=''"_s;
        QTest::newRow("like quote") << TFSDM::BuildLikeListFilter(u"O'B"_s, u"F"_s)
                                    << u"(F LIKE '%,O''B,%') OR  ISNULL(F,'')=''"_s;
        QTest::newRow("float") << TFSDM::FloatToSqlStr(1234.5) << u"1234.5"_s;
        QTest::newRow("float whole") << TFSDM::FloatToSqlStr(12) << u"12"_s;
        QTest::newRow("float negative") << TFSDM::FloatToSqlStr(-0.125) << u"-0.125"_s;
        // As doubles the sum is 0.30000000000000004, so this row shows that the digits beyond the
        // useful precision are not written into the statement.
        QTest::newRow("float sum") << TFSDM::FloatToSqlStr(0.1 + 0.2) << u"0.3"_s;
    }
    void literals()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Two list formats go both ways here, from text to ticks and back. Code lists are framed by
    // commas on both sides; value lists have a comma after each entry only.
    void pickLists()
    {
        // The code of a row is its text up to the first blank. The last row has no blank and is
        // its own code.
        const QStringList rows { u"01 MERKEZ"_s, u"02 SAHIL"_s, u"10 KENT"_s, u"X"_s };
        // ",1," must not tick "10": codes are compared framed by commas.
        QCOMPARE(
            TFSDM::codeListTicks(rows, u",02,X,1,"_s), (QList<bool> { false, true, false, true }));
        // Rows one and three are ticked, so their codes 01 and 10 are joined and framed.
        QCOMPARE(TFSDM::codeListOf(rows, { true, false, true, false }), u",01,10,"_s);
        // With nothing ticked a code list is empty, without commas, whereas the value list below
        // comes back as a single comma.
        QCOMPARE(TFSDM::codeListOf(rows, { false, false, false, false }), QString());

        // Blanks are dropped and a leading comma added before the comparison.
        QCOMPARE(TFSDM::listValuesTicks(rows, u"02 , 10,"_s),
            (QList<bool> { false, true, true, false }));
        // The blank after each code stays in the stored text. Reading it back drops the blanks and
        // puts a comma in front, so "01 ,02 ," is compared as ",01,02,".
        QCOMPARE(TFSDM::listValuesOf(rows, { true, true, false, false }), u"01 ,02 ,"_s);
        QCOMPARE(TFSDM::listValuesOf(rows, { false, false, false, false }), u","_s);
    }

    void routines_data() { vp::test::engineRows("helpers"); }
    // One long sequence on the same small table: the row and message counts build on the steps
    // before them, so a step put in between shifts the numbers that follow. Successful calls come
    // first, then failures with the error display on, and last with it off.
    void routines()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE HT (ID INT, AD NVARCHAR(20))"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO HT (ID, AD) VALUES (1, 'A')"_s));

        // Two leading blanks: opened as a query on q.
        QVERIFY(sdm.RunSqlWithTimeout(u"  SELECT ID, AD FROM HT"_s));
        QVERIFY(sdm.q.isActive());
        QCOMPARE(sdm.q.recordCount(), 1);
        // A command on the connection, not on q, which is left closed.
        QVERIFY(sdm.RunSqlWithTimeout(u"INSERT INTO HT (ID, AD) VALUES (2, 'B')"_s));
        QVERIFY(!sdm.q.isActive());
        // The count proves that the insert was carried out, not merely accepted.
        QCOMPARE(sdm.SqlScalarInt(u"SELECT COUNT(*) FROM HT"_s), 2);

        QVERIFY(sdm.RunSqlInQ2(u"SELECT AD FROM HT ORDER BY ID"_s));
        // q2 has its own result: one row from the start and one from the insert above.
        QCOMPARE(sdm.q2.recordCount(), 2);
        // This routine takes a command as well as a query; the lookup that follows shows its
        // effect.
        QVERIFY(sdm.RunSqlInQ6(u"UPDATE HT SET AD='C' WHERE ID=2"_s));
        QCOMPARE(sdm.SqlScalarStr(u"SELECT AD FROM HT WHERE ID=2"_s), u"C"_s);
        QVERIFY(sdm.OpenReportQueryOn(u"SELECT ID FROM HT WHERE ID=1"_s));
        // An open that finds no row gives false here, although the statement itself is correct.
        QVERIFY(!sdm.OpenReportQuery(u"SELECT ID FROM HT WHERE ID=9"_s));
        QVERIFY(sdm.OpenReportDateQuery(u"SELECT ID FROM HT"_s));
        QCOMPARE(sdm.qRaporTarih.recordCount(), 2);

        // The pointer starts as null and the routine creates the dataset behind it. The test owns
        // it from then on and deletes it at the end, while the module is still alive.
        TDDSet *own = nullptr;
        QVERIFY(sdm.OpenSqlDataSet(own, u"SELECT * FROM HT"_s));
        QVERIFY(own);
        QCOMPARE(own->recordCount(), 2);

        // Here ownership comes with the return value, so the dataset goes away with the pointer.
        std::unique_ptr<TDDSet> opened;
        VP_VERIFY_SQL(opened = sdm.OpenQueryOnConnection(u"SELECT ID FROM HT"_s));
        QCOMPARE(opened->recordCount(), 2);
        int changed = 0;
        VP_VERIFY_SQL(changed = sdm.ExecSqlOnConnection(u"UPDATE HT SET AD='D'"_s));
        // The return value is the number of rows the command touched, and the table has two at
        // this point.
        QCOMPARE(changed, 2);
        // The routine's own time-out does not stay on the connection.
        QCOMPARE(sdm.DB.commandTimeout(), sdm.DB.CommandTimeout);

        // No row: zero, empty and no date, without a message.
        QCOMPARE(sdm.SqlScalarInt(u"SELECT ID FROM HT WHERE ID=9"_s), 0);
        QCOMPARE(sdm.SqlScalarFloat(u"SELECT ID FROM HT WHERE ID=9"_s), 0.0);
        QCOMPARE(sdm.SqlScalarStr(u"SELECT AD FROM HT WHERE ID=9"_s), QString());
        QVERIFY(!sdm.SqlScalarDate(u"SELECT AD FROM HT WHERE ID=9"_s).isValid());
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE HD (ID INT, T DATETIME)"_s));
        // The literal comes from the dialect, because the engines do not share one way of writing
        // a moment. The seconds are in it to show that they are read back too.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO HD (ID, T) VALUES (1, "_s
            + sdm.DB.dialect().dateTimeLiteral(QDateTime(QDate(2026, 5, 3), QTime(14, 30, 5)))
            + u")"_s));
        QCOMPARE(sdm.SqlScalarDate(u"SELECT T FROM HD"_s),
            QDateTime(QDate(2026, 5, 3), QTime(14, 30, 5)));
        // Nothing has been reported so far, so the counts below start from zero and can be
        // compared as plain numbers.
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));

        // Errors: a failed lookup is an information message and 0; RunSql only traces it; a
        // failed command of RunSqlInQ6 propagates.
        QCOMPARE(sdm.SqlScalarInt(u"SELECT NOPE FROM HT"_s), 0);
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(!sdm.RunSql(u"UPDATE NOTABLE SET A=1"_s));
        // The count has not moved: a failed RunSql leaves its mark in sqlTrace, where the error
        // text comes first and the statement follows after a carriage return.
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(sdm.sqlTrace.last().startsWith(u"***********************          Hata : "_s));
        QVERIFY(sdm.sqlTrace.last().endsWith(u"\rUPDATE NOTABLE SET A=1"_s));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, sdm.RunSqlInQ6(u"UPDATE NOTABLE SET A=1"_s));
        // Unlike the failed command of RunSqlInQ6, a failed query on q2 gives false and adds a
        // message.
        QVERIFY(!sdm.RunSqlInQ2(u"SELECT NOPE FROM HT"_s));
        QCOMPARE(fx.ui.messages.size(), 2);
        QVERIFY(fx.ui.messages.last().startsWith(u"Query Calismadi : "_s));

        // With error display on (the default) a failed query stops the operation after its
        // message; the work dataset is left closed.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.RunSqlWithTimeout(u"SELECT NOPE FROM HT"_s));
        QCOMPARE(fx.ui.messages.size(), 3);
        QVERIFY(!sdm.q.isActive());
        // A wrong statement does not cost the connection; compare lostConnection, where the server
        // ended the session and the connection is closed.
        QVERIFY(sdm.DB.isOpen());
        // The text lookup stops the operation on an error, while the integer lookup above reported
        // the same bad statement and went on with 0. A caller of SqlScalarStr must therefore
        // expect the exception.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.SqlScalarStr(u"SELECT NOPE FROM HT"_s));
        QVERIFY(fx.ui.messages.last().startsWith(u"DB : "_s));
        QVERIFY(fx.ui.messages.last().contains(u" SQLLookup: SELECT NOPE FROM HT "_s));
        // With it off the error is filed and the routine reports false.
        showErrors(sdm, false);
        // The count is taken now rather than written as a number, since all that matters is that
        // the two failures below add nothing.
        const int shown = int(fx.ui.messages.size());
        QVERIFY(!sdm.OpenReportQueryOn(u"SELECT NOPE FROM HT"_s));
        QVERIFY(!sdm.RunSqlWithTimeout(u"DELETE FROM NOTABLE"_s));
        QCOMPARE(fx.ui.messages.size(), shown);
        delete own;
    }

    // Runs on PostgreSQL alone because it needs pg_sleep. The configured limit is one second and
    // the statement sleeps for four, so it is cut off well before its end.
    void queryTimeout()
    {
        VP_CORE_FIXTURE(fx, u"postgres"_s);
        TFSDM &sdm = *fx.sdm;
        QVERIFY(!sdm.Settings.DatabaseName.isEmpty());
        sdm.WriteConfigValue(u"Raporlar"_s, u"Zaman Asimi Suresi"_s, u"1"_s);
        // With the display on, the time-out would end in SilentAbort instead of the false tested
        // here.
        showErrors(sdm, false);
        // Remembered before the call, to show that the report's shorter limit is taken off the
        // connection again even when the statement fails.
        const int own = sdm.DB.commandTimeout();
        // Without the setting's one second the statement would run to its end and succeed.
        QVERIFY(!sdm.RunSqlWithTimeout(u"SELECT pg_sleep(4)"_s));
        QCOMPARE(sdm.DB.commandTimeout(), own);
        // A time-out is not treated as a lost connection: the session remains usable.
        QVERIFY(sdm.DB.isOpen());
        QVERIFY(fx.ui.messages.isEmpty());
    }

    // Cuts the module's session from the server side, then shows how it recovers: the first call
    // fails quietly and closes the connection, the second one opens a new one.
    void lostConnection()
    {
        VP_CORE_FIXTURE(fx, u"postgres"_s);
        TFSDM &sdm = *fx.sdm;
        // The time-out setting is read (and cached) first, so that the query meets the drop.
        QVERIFY(sdm.RunSqlWithTimeout(u"SELECT 0"_s));
        qint64 backend = 0;
        // The number of the server process behind this connection, by which the second connection
        // can end just that one.
        VP_VERIFY_SQL(backend = sdm.DB.scalar(u"SELECT pg_backend_pid()"_s).toLongLong());
        auto other = fx.db->connect();
        // The function only sends a signal and returns, so the session may live on for a moment.
        // That is why the check below is repeated until the process has left the list.
        VP_VERIFY_SQL(other->native(u"SELECT pg_terminate_backend(?)"_s, { backend }));

        // The broken connection is closed without a message (display is on: a message would
        // also have stopped the call), and the next use opens it again.
        QTRY_VERIFY(other
                        ->scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid="_s
                            + QString::number(backend))
                        .toInt()
            == 0);
        QVERIFY(!sdm.RunSqlWithTimeout(u"SELECT 1"_s));
        QVERIFY(fx.ui.messages.isEmpty());
        QVERIFY(!sdm.DB.isOpen());
        QVERIFY(sdm.RunSqlWithTimeout(u"SELECT 2"_s));
        // The value 2 belongs to the second statement, so q holds its result and nothing of the
        // failed one.
        QCOMPARE(sdm.q.valueAt(0, 0).toInt(), 2);
    }

    void waitCursor_data() { vp::test::engineRows("helpers"); }
    void waitCursor()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // Records each switch of the wait cursor instead of showing it, so that the order of the
        // calls can be compared afterwards.
        struct CursorUi : vp::test::ScriptedInteraction
        {
            QList<bool> cursor;
            void setSqlWaitCursor(bool on) override { cursor << on; }
        } ui;
        // Connection names are unique in the process: the fixture's module goes first.
        fx.sdm.reset();
        // Declared after ui, so it is destroyed first and never outlives the interaction it was
        // given.
        TFSDM sdm(ui);
        // The names come from fx.db, which is still there after the reset, so the new module works
        // on the databases of the same fixture.
        sdm.setDatabaseNames(fx.db->settings().names);
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        QVERIFY(sdm.RunSqlWithTimeout(u"SELECT 1"_s));
        QVERIFY_THROWS_EXCEPTION(
            vp::SilentAbort, sdm.RunSqlWithTimeout(u"SELECT NOPE FROM NOTABLE"_s));
        // Restored after the error too.
        QCOMPARE(ui.cursor, (QList<bool> { true, false, true, false }));
    }

    void lookupQueryRule_data() { vp::test::engineRows("helpers"); }
    void lookupQueryRule()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE LQ (ID INT)"_s));
        // The lookup routine trims and upper-cases before the test: this is a query there, and
        // a command (which gives no rows) for the routines that take the text as it stands.
        QVERIFY(sdm.OpenLookupQuery(u"  insert into LQ (ID) values (1)"_s));
        // The insert was taken as a command, so qL has no result to hold open.
        QVERIFY(!sdm.qL.isActive());
        // Three blanks and lower case would both fail the general rule; after trimming and
        // upper-casing the text starts with SELECT.
        QVERIFY(sdm.OpenLookupQuery(u"   select ID from LQ"_s));
        QVERIFY(sdm.qL.isActive());
        // The one row is the one inserted two calls earlier, which shows that the lower-case
        // insert really ran.
        QCOMPARE(sdm.qL.recordCount(), 1);
        QVERIFY(sdm.RunSqlWithTimeout(u"   SELECT ID FROM LQ"_s));
        // The call succeeded, yet q is closed: with three leading blanks the text was sent as a
        // command and its rows were not kept.
        QVERIFY(!sdm.q.isActive());
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void pickers_data() { vp::test::engineRows("helpers"); }
    void pickers()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // Stands in for the pick dialog. The list of ticks goes in with the present choice and
        // comes out with the new one; an empty answer plays the user who cancels.
        struct PickUi : vp::test::ScriptedInteraction
        {
            QStringList rows;
            QList<bool> shownTicks;
            std::optional<QList<bool>> answer;
            bool pickFromList(const QStringList &r, QList<bool> &ticks) override
            {
                rows = r;
                // Kept before the answer overwrites it, so the test can check which rows were
                // ticked when the dialog opened.
                shownTicks = ticks;
                if (!answer)
                    return false;
                ticks = *answer;
                return true;
            }
        } ui;
        // Connection names are unique in the process: the fixture's module goes first.
        fx.sdm.reset();
        TFSDM sdm(ui);
        sdm.setDatabaseNames(fx.db->settings().names);
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE PK (KOD NVARCHAR(5), AD NVARCHAR(20))"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO PK (KOD, AD) VALUES ('01', 'MERKEZ')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO PK (KOD, AD) VALUES ('02', 'SAHIL')"_s));
        // Each row shows the code, a blank and the name; the blank is what separates the code
        // again when the ticks become a list.
        const QString sql = u"SELECT KOD+' '+AD FROM PK ORDER BY KOD"_s;

        // Cancelled: the list comes back unchanged.
        QCOMPARE(sdm.PickCodeList(sql, u",02,"_s), u",02,"_s);
        QCOMPARE(ui.rows, (QStringList { u"01 MERKEZ"_s, u"02 SAHIL"_s }));
        // The stored list ",02," ticks the second row.
        QCOMPARE(ui.shownTicks, (QList<bool> { false, true }));

        ui.answer = QList<bool> { true, true };
        QCOMPARE(sdm.PickCodeList(sql, u",02,"_s), u",01,02,"_s);
        ui.answer = QList<bool> { false, false };
        // Confirming with nothing ticked clears the list, which is different from cancelling,
        // where the old one is kept.
        QCOMPARE(sdm.PickCodeList(sql, u",02,"_s), QString());

        ui.answer = QList<bool> { true, false };
        // The same dialog with the value format: a blank stays after the code and no comma stands
        // in front.
        QCOMPARE(sdm.PickListValues(sql, u"02,"_s), u"01 ,"_s);
        QCOMPARE(ui.shownTicks, (QList<bool> { false, true }));
    }

    void branchChoices_data() { vp::test::engineRows("helpers"); }
    void branchChoices()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // Ticks all it is offered, so the list that comes back is exactly the set of branches the
        // user may choose from.
        struct PickUi : vp::test::ScriptedInteraction
        {
            QStringList rows;
            bool pickFromList(const QStringList &r, QList<bool> &ticks) override
            {
                rows = r;
                // Filling without a size keeps the length of the list, one tick per row.
                ticks.fill(true);
                return true;
            }
        } ui;
        fx.sdm.reset();
        TFSDM sdm(ui);
        sdm.setDatabaseNames(fx.db->settings().names);
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::subeler()));
        // Emptied first, so that the three branches below are all there is, whatever the table
        // held before.
        VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM SUBELER"_s));
        // For "01" the id is 1, the code '01' and the name 'S01': the second arg replaces both
        // places marked %2.
        for (const QString &code : { u"01"_s, u"02"_s, u"03"_s })
            VP_VERIFY_SQL(sdm.DB.execute(
                u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (%1, '%2', 'S%2')"_s
                    .arg(code.toInt())
                    .arg(code)));

        // With no allowed branches in the login state the user is offered all three.
        QCOMPARE(sdm.FillBranchChoices(QString()), u",01,02,03,"_s);
        QCOMPARE(ui.rows.size(), 3);
        vp::loginState().allowedBranchCodes = u",01,03,"_s;
        // The second branch is not even shown: the restriction works on the offered rows, not on
        // the answer.
        QCOMPARE(sdm.FillBranchChoices(QString()), u",01,03,"_s);
        QCOMPARE(ui.rows, (QStringList { u"01 S01"_s, u"03 S03"_s }));
        // The login state is shared by the tests of this program. Left as it is, it would limit
        // the branches in the next row too.
        vp::loginState() = {};
    }

    // The rows give the order of the decision: with the rights check off all is allowed, then a
    // stored row decides whatever the level, and without a row the level does. The sec column is
    // SQL text: "NULL" stores a row without a value, while a null string means that no row is
    // stored.
    void pickRight_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("rightsCheck");
        QTest::addColumn<QString>("sec");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("stored");
        // The caption in upper case with plain Latin letters, the form in which most of the rows
        // store it.
        const QString folded = u"SUBE LISTESI"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "rights off") << false << u"0"_s << 0 << true << folded;
            vp::test::newEngineRow(e, "row grants") << true << u"1"_s << 1 << true << folded;
            // Level 7 would be enough without a row, so the refusal comes from the stored 0.
            vp::test::newEngineRow(e, "row refuses a high level")
                << true << u"0"_s << 7 << false << folded;
            // A row with NULL refuses like a 0; it does not count as a missing row.
            vp::test::newEngineRow(e, "row without a value")
                << true << u"NULL"_s << 7 << false << folded;
            // Together with the next row this marks the limit: level 4 is enough, level 3 is not.
            vp::test::newEngineRow(e, "no row, level 4")
                << true << QString() << 4 << true << folded;
            vp::test::newEngineRow(e, "no row, level 3")
                << true << QString() << 3 << false << folded;
            // A row stored with the plain caption, as the rights editor of the forms writes it.
            vp::test::newEngineRow(e, "plain caption refuses")
                << true << u"0"_s << 7 << false << u"Şube Listesi"_s;
            vp::test::newEngineRow(e, "plain caption grants")
                << true << u"1"_s << 1 << true << u"Şube Listesi"_s;
        }
    }
    void pickRight()
    {
        QFETCH(QString, engine);
        QFETCH(bool, rightsCheck);
        QFETCH(QString, sec);
        QFETCH(int, level);
        QFETCH(bool, expected);
        QFETCH(QString, stored);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::userd()));
        // Tests for null rather than empty, in line with the meaning of the column.
        if (!sec.isNull()) {
            // The N prefix keeps the letter Ş on servers where a plain literal is limited to a
            // code page. The value of sec goes in unquoted, so that NULL arrives as NULL.
            VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO USERD (KODU, FORM, SEC) VALUES ('KASA1', N"_s
                + SqlQuote(stored) + u", "_s + sec + u")"_s));
        }
        sdm.startup.rightsCheck = rightsCheck;
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().rightLevel = level;
        // The caption is asked for in its plain form in all cases, so the routine has to find the
        // row under either spelling.
        QCOMPARE(sdm.HasPickRightForLoginUser(u"Şube Listesi"_s), expected);
        vp::loginState() = {};
    }

    void dateTimeLiteral_data() { vp::test::engineRows("helpers"); }
    // The text is compared with the dialect's own literal and then sent through a DATETIME column,
    // because a literal can look right and still be read with day and month exchanged.
    void dateTimeLiteral()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QDateTime when(QDate(2026, 5, 3), QTime(14, 30, 5));
        // Server mode on this engine: a literal the engine reads back as the same moment.
        const QString literal = sdm.SqlDateTimeLiteral(when);
        QCOMPARE(literal, sdm.DB.dialect().dateTimeLiteral(when));
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE DL (T DATETIME)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DL (T) VALUES ("_s + literal + u")"_s));
        // 3 May is a good probe for this: read the other way round it would be a valid 5 March.
        QCOMPARE(sdm.SqlScalarDate(u"SELECT T FROM DL"_s), when);

        // The file mode writes the month first between hashes.
        sdm.Settings.SqlServerMode = false;
        // 05/03 is 3 May here, the month being first.
        QCOMPARE(sdm.SqlDateTimeLiteral(when), u"#05/03/2026 14:30:05#"_s);
        sdm.Settings.SqlServerMode = true;
    }

    void likeFilterMatches_data() { vp::test::engineRows("helpers"); }
    // Checks the filter by its effect on stored lists, where the test of the literals checks its
    // text. The id of a row is its position in the list of values, so an expected "0,1,2" can be
    // read off directly.
    void likeFilterMatches()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE LF (ID INT, L NVARCHAR(40))"_s));
        const QStringList lists { u",A,B,"_s, u",C,"_s, QString(), u",50%,"_s, u",500,"_s,
            u",X_Y,"_s, u",XZY,"_s };
        for (int i = 0; i < lists.size(); ++i) {
            // The null string becomes a real NULL, which gives the filter's last term a row to
            // match.
            const QString value = lists[i].isNull() ? u"NULL"_s : SqlQuote(lists[i]);
            // The number is filled in first and the value last, so a % inside a value is not taken
            // for a place still to be filled.
            VP_VERIFY_SQL(
                sdm.DB.execute(u"INSERT INTO LF (ID, L) VALUES (%1, %2)"_s.arg(i).arg(value)));
        }
        // Returns the ids of the matching rows in order, joined by commas.
        auto ids = [&](const QString &words) {
            QStringList found;
            QSqlQuery r = sdm.DB.query(u"SELECT ID FROM LF WHERE "_s
                + TFSDM::BuildLikeListFilter(words, u"L"_s) + u" ORDER BY ID"_s);
            while (r.next())
                found << r.value(0).toString();
            return found.join(u',');
        };
        QString got;
        VP_VERIFY_SQL(got = ids(u"B,C"_s));
        // Row 0 contains B, row 1 contains C, and row 2 is the NULL list, which is found by any
        // words and so appears in the results below as well.
        QCOMPARE(got, u"0,1,2"_s);
        // A wildcard in a word matches only itself.
        VP_VERIFY_SQL(got = ids(u"50%"_s));
        // Row 4 with 500 stays out. As a wildcard the % would have let ",50" match the start of
        // ",500,".
        QCOMPARE(got, u"2,3"_s);
        VP_VERIFY_SQL(got = ids(u"X_Y"_s));
        // Row 6 with XZY stays out, because the underscore does not stand for the Z.
        QCOMPARE(got, u"2,5"_s);
    }

    void logRow_data() { vp::test::engineRows("helpers"); }
    void logRow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The user code is cut to five characters and the computer name to eight, which gives at
        // most 15 with the brackets.
        QCOMPARE(TFSDM::logRowUser(u"KASIYER8"_s, u"RECEPTION-PC"_s), u"KASIY(RECEPTIO)"_s);
        vp::loginState().userCode = u"KASIYER8"_s;
        // Contains both kinds of quotes and is longer than the column takes, so one row shows the
        // removal and the cut together.
        const QString description = u"O'Neil \"x\" "_s + QString(120, u'd');
        sdm.WriteLogRow(u"BELGELER"_s, u"42"_s, u"EKLE_VE_SONRA_DA_BIR_SEY_DAHA"_s, description);
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QSqlQuery row;
        VP_VERIFY_SQL(
            row = sdm.DB.query(
                u"SELECT [TABLE], KAYITNO, ISLEM, DEGISIKLIK, [USER], TARIH, SAAT, ICERIK1 FROM LOG WHERE [TABLE]='BELGELER'"_s));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), u"BELGELER"_s);
        QCOMPARE(row.value(1).toString(), u"42"_s);
        // Cut after 25 characters.
        QCOMPARE(row.value(2).toString(), u"EKLE_VE_SONRA_DA_BIR_SEY_"_s);
        // The quotes go before the cut: "ONeil x " has 8 characters, so 92 of the letter d fit
        // into the 100. Cutting first would leave a text of 97.
        QCOMPARE(row.value(3).toString(), (u"ONeil x "_s + QString(120, u'd')).left(100));
        QCOMPARE(row.value(4).toString(), TFSDM::logRowUser(u"KASIYER8"_s, ComputerNameText()));
        QCOMPARE(row.value(5).toDateTime().date(), QDate::currentDate());
        QVERIFY(!row.value(6).toString().isEmpty());
        QVERIFY(row.value(7).isNull());
        // One call writes one row.
        QVERIFY(!row.next());

        // A statement logged as a change keeps no password.
        sdm.WriteLogRow(u"SQL"_s, QString(), u"UPDDEL"_s,
            u"UPDATE [USER] SET SIFRESI='GIZLI1' WHERE KODU='ALI'"_s);
        QString logged;
        VP_VERIFY_SQL(
            logged = sdm.SqlScalarStr(u"SELECT DEGISIKLIK FROM LOG WHERE ISLEM='UPDDEL'"_s));
        QVERIFY2(!logged.contains(u"GIZLI1"_s), qPrintable(logged));
        // The rest of the statement stays readable. The quotes around ALI are missing for the same
        // reason as those in the description above.
        QVERIFY2(logged.contains(u"KODU=ALI"_s), qPrintable(logged));

        // A failed insert is shown; the caller goes on.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE LOG"_s));
        sdm.WriteLogRow(u"SQL"_s, QString(), u"UPDDEL"_s, u"UPDATE X SET A=1"_s);
        // The message contains the statement that failed, and no exception reaches the caller, so
        // a broken log does not stop the work being logged.
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(fx.ui.messages.first().contains(u"(INSERT INTO LOG"_s));
        vp::loginState() = {};
    }

    void currencyRows_data() { vp::test::engineRows("helpers"); }
    // The standard currencies are added by the handler that runs after the dataset opens. It must
    // act on an empty table but not on an empty result, so the filtered command comes first, while
    // the table really is empty.
    void currencyRows()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::doviz()));
        VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM DOVIZ"_s));
        TDDSet doviz(nullptr, &sdm);
        doviz.eTableName = u"DOVIZ"_s;
        // Set before the first open; the handler is the part under test, the dataset just triggers
        // it.
        doviz.AfterOpen = &TFSDM::currencyAfterOpen;

        // Filtered: nothing is added.
        doviz.setCommandText(u"SELECT * FROM DOVIZ WHERE KODU='USD'"_s);
        VP_VERIFY_SQL(doviz.open());
        QCOMPARE(sdm.SqlScalarInt(u"SELECT COUNT(*) FROM DOVIZ"_s), 0);
        doviz.close();

        doviz.setCommandText(u"SELECT * FROM DOVIZ"_s);
        VP_VERIFY_SQL(doviz.open());
        // The dataset that triggered the filling shows the four new rows itself, without being
        // opened again.
        QCOMPARE(doviz.recordCount(), 4);
        QSqlQuery r;
        VP_VERIFY_SQL(r = sdm.DB.query(u"SELECT KODU FROM DOVIZ ORDER BY KODU"_s));
        QStringList codes;
        while (r.next())
            codes << r.value(0).toString();
        QCOMPARE(codes, (QStringList { u"EURO"_s, u"GBP"_s, u"TL"_s, u"USD"_s }));
        // Not empty any more: opening again adds nothing.
        doviz.close();
        VP_VERIFY_SQL(doviz.open());
        QCOMPARE(sdm.SqlScalarInt(u"SELECT COUNT(*) FROM DOVIZ"_s), 4);
    }

    void exchangeRate_data()
    {
        // A rate of 0 in this table means that no rate is expected. KUR5 and KUR7 are not columns
        // but names for central bank columns, known in upper case only, whereas the name of a real
        // column such as kur2 may be in lower case.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("standardKind");
        QTest::addColumn<double>("rate");
        struct Case
        {
            const char *name;
            QString currency, kind, standardKind;
            double rate;
        };
        // The last two cases give 1 without a stored row: the home currency and an empty currency
        // need no lookup result.
        const QList<Case> cases {
            { "empty kind is KUR3", u"USD"_s, QString(), QString(), 33.3 },
            { "KUR1", u"USD"_s, u"KUR1"_s, QString(), 31.1 },
            { "kur2 lower case", u"USD"_s, u"kur2"_s, QString(), 32.2 },
            { "KUR5 central bank", u"USD"_s, u"KUR5"_s, QString(), 35.5 },
            { "KUR7 central bank", u"USD"_s, u"KUR7"_s, QString(), 37.7 },
            { "kur5 lower case is no column", u"USD"_s, u"kur5"_s, QString(), 0 },
            { "STD takes the standard kind", u"USD"_s, u"STD"_s, u"KUR4"_s, 34.4 },
            { "unknown standard kind", u"USD"_s, u"STD"_s, u"KUR9"_s, 0 },
            { "free text kind", u"USD"_s, u"KUR1 FROM USERS --"_s, QString(), 0 },
            { "zero rate", u"EURO"_s, u"KUR1"_s, QString(), 0 },
            { "null rate", u"EURO"_s, u"KUR2"_s, QString(), 0 },
            { "no row for the date", u"GBP"_s, u"KUR1"_s, QString(), 0 },
            { "TL", u"TL"_s, u"KUR1"_s, QString(), 1 },
            { "no currency", QString(), u"KUR1"_s, QString(), 1 },
        };
        for (const QString &e : vp::test::testEngines()) {
            for (const Case &c : cases)
                vp::test::newEngineRow(e, c.name)
                    << c.currency << c.kind << c.standardKind << c.rate;
        }
    }
    // One day with known figures is stored, so the value that comes back tells which column was
    // read: 33.3 is KUR3, 35.5 is MBDOVSATIS and 37.7 is MBEFSATIS.
    void exchangeRate()
    {
        QFETCH(QString, engine);
        QFETCH(QString, currency);
        QFETCH(QString, kind);
        QFETCH(QString, standardKind);
        QFETCH(double, rate);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::dovizisl()));
        const QDate day(2026, 5, 4);
        const QString date = sdm.DB.dialect().dateLiteral(day);
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4, MBDOVSATIS, MBEFALIS, MBEFSATIS) VALUES ("_s
            + date + u", 'USD', 31.1, 32.2, 33.3, 34.4, 35.5, 36.6, 37.7)"_s));
        // A rate of zero and a missing one both have to come back as no rate, so that no caller
        // multiplies or divides by them.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2) VALUES ("_s
            + date + u", 'EURO', 0, NULL)"_s));
        // GBP has a rate for the day before only. The lookup must not fall back on it.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1) VALUES ("_s
            + sdm.DB.dialect().dateLiteral(day.addDays(-1)) + u", 'GBP', 40)"_s));
        // Written for the STD cases alone; the other kinds do not depend on the setting.
        if (!standardKind.isEmpty())
            sdm.WriteConfigValue(u"Sistem"_s, u"Standart Kur Tipi"_s, standardKind);

        const std::optional<double> got = sdm.ReadExchangeRate(currency, kind, day);
        // The two outcomes are kept apart: an empty result is required here, and a returned 0
        // would fail.
        if (rate == 0) {
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        } else {
            QVERIFY(got);
            // For doubles this comparison allows a tiny relative difference, so the way the engine
            // stores the figure does not matter.
            QCOMPARE(*got, rate);
        }
        // A kind that names no column gives no rate and no message either, so it does not end in a
        // failed statement.
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        // The lookup must not leave its result open on the shared dataset q.
        QVERIFY(!sdm.q.isActive());
    }
};

// No window is needed: the dialogs are answered by the scripted interactions, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstSqlHelpers)
#include "tst_sqlhelpers.moc"
