// T-SQL batches with control flow, run statement by statement through an executor.
#include "platform/sql/sqldialect.h"
#include "platform/sql/tsqlbatch.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Records what the batch asks for; answers come from the test row ("exists <query>",
// "scalar <query>", "call <procedure>"). An unanswered EXISTS is false, an unanswered scalar
// has no row.
class RecordingExecutor : public vp::sql::BatchExecutor
{
public:
    // The map is copied, so the executor keeps its own answers and one test row cannot affect
    // another.
    explicit RecordingExecutor(const QVariantMap &answers)
        : m_answers(answers)
    {
    }
    // Log of the requests in the order they arrive, each prefixed with its kind. It is public
    // because run() compares the whole list with the expected one, so a missing, extra or
    // reordered request fails the row.
    QStringList calls;

    bool exists(const QString &q) override
    {
        // The logged text is also the lookup key, which lets a row use one string both as the
        // answer key and as the expected call. The match is exact: a query passed on with
        // different spacing or case finds no answer.
        calls << u"exists "_s + q;
        return m_answers.value(u"exists "_s + q).toBool();
    }
    QVariant scalar(const QString &q) override
    {
        calls << u"scalar "_s + q;
        // A missing key yields an invalid QVariant, whose isNull() is true, so a query without a
        // row and a NULL value look alike here.
        return m_answers.value(u"scalar "_s + q);
    }
    void execute(const QString &q) override { calls << u"execute "_s + q; }
    // The answer is looked up by procedure name alone, while the arguments appear only in the log.
    // A row therefore checks the arguments through the expected call.
    QVariant callProcedure(const QString &name, const QVariantList &arguments) override
    {
        QStringList shown;
        for (const QVariant &a : arguments) {
            // Null is tested before the string type, because a null value can still carry the
            // string type and would otherwise be logged as ''.
            if (a.isNull())
                shown << u"NULL"_s;
            else if (a.typeId() == QMetaType::QString)
                shown << u'\'' + a.toString() + u'\'';
            else
                shown << a.toString();
        }
        // Logged before the check for an answer, so an unknown procedure still leaves its call
        // behind. The two-argument arg() replaces both markers in one pass, so a percent sign in
        // an argument is not taken for a marker. Quotes inside strings are not doubled: the value
        // O'T shows as 'O'T'.
        calls << u"call %1(%2)"_s.arg(name, shown.join(u','));
        // contains() is used rather than a null test because a known procedure may have nothing to
        // return. The exec_dbo row stores an invalid QVariant under its key and must not end up
        // here.
        if (!m_answers.contains(u"call "_s + name))
            throw vp::sql::DialectError(u"EXEC "_s + name, name);
        return m_answers.value(u"call "_s + name);
    }

private:
    QVariantMap m_answers;
};

} // namespace

// Two table-driven tests: one checks which texts count as batches, the other runs batches against
// RecordingExecutor and checks both the outcome and the requests made. Qt Test pairs each test
// slot with the slot of the same name plus _data, so the two must be renamed together.
class TstTsqlBatch : public QObject
{
    Q_OBJECT

private slots:
    void isControlFlowBatch_data();
    void isControlFlowBatch();
    void run_data();
    void run();
};

void TstTsqlBatch::isControlFlowBatch_data()
{
    // Column names and types must match the QFETCH lines of the test, as they are resolved only at
    // run time.
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<bool>("batch");

    QTest::newRow("select") << u"SELECT * FROM T"_s << false;
    QTest::newRow("if_not_exists")
        << u"IF NOT EXISTS (SELECT 1 FROM T) INSERT INTO T VALUES (1)"_s << true;
    // The lone carriage returns must count as white space between statements.
    QTest::newRow("declare") << u"DECLARE @ID INT\rEXEC SPREADID2 'T','F', @ID OUTPUT\rSELECT @ID"_s
                             << true;
    // A single EXEC is expected to count as a batch even though nothing follows it.
    QTest::newRow("exec") << u"  \r\nEXEC DBO.[SP_REZKISI_PFOLYOTURID_UPD]"_s << true;
    // T-SQL needs no separator between statements, so the second SELECT has to be recognised as a
    // new start. The next rows hold the opposite cases, where a statement keyword continues the
    // current statement.
    QTest::newRow("two_selects") << u"SELECT 1 SELECT 2"_s << true;
    QTest::newRow("insert_select")
        << u"INSERT INTO T (A) SELECT A FROM U UNION ALL SELECT B FROM V"_s << false;
    QTest::newRow("update_subquery")
        << u"UPDATE T SET A = 1 WHERE B IN (SELECT B FROM U)"_s << false;
    QTest::newRow("update_from")
        << u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 FROM SAYACLAR (NOLOCK) WHERE A = 1"_s << false;
    QTest::newRow("alter_column") << u"ALTER TABLE [USER] ALTER COLUMN GOREVI NVARCHAR(50)"_s
                                  << false;
    QTest::newRow("alter_drop_column") << u"ALTER TABLE T DROP COLUMN A"_s << false;
    QTest::newRow("case") << u"SELECT CASE WHEN A=1 THEN 'x' ELSE 'y' END FROM T"_s << false;
    QTest::newRow("view") << u"CREATE VIEW V AS SELECT A FROM T UNION ALL SELECT B FROM U"_s
                          << false;
    // DELETE and UPDATE after ON name referential actions here and must not be read as new
    // statements.
    QTest::newRow("foreign_key")
        << u"ALTER TABLE T ADD CONSTRAINT FK FOREIGN KEY (A) REFERENCES U (A) ON DELETE CASCADE ON UPDATE CASCADE"_s
        << false;
    QTest::newRow("set_option") << u" SET ANSI_WARNINGS  OFF TRUNCATE TABLE EFATURA_FIRMA"_s
                                << true;
    QTest::newRow("select_into_delete")
        << u"SELECT * INTO #LD FROM LANGDICT DELETE FROM LANGDICT"_s << true;
    QTest::newRow("go") << u"INSERT INTO T VALUES (1)\r\nGO"_s << true;
    QTest::newRow("words_in_literals") << u"SELECT 'IF x; DECLARE @A' FROM T -- IF\r\n"_s << false;
    // A semicolon with only white space after it does not make a second statement, unlike the one
    // in the next row.
    QTest::newRow("trailing_semicolon") << u"CREATE TABLE T (A INT) ; "_s << false;
    QTest::newRow("semicolons") << u"DELETE FROM T; DELETE FROM U"_s << true;
    QTest::newRow("variable") << u"SELECT @ID"_s << true;
    // Text that cannot be tokenised must give a plain false; an exception would fail the row,
    // since the test catches none.
    QTest::newRow("broken_text") << u"SELECT 'unterminated"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TstTsqlBatch::isControlFlowBatch()
{
    QFETCH(QString, tsql);
    QFETCH(bool, batch);
    QCOMPARE(vp::sql::isControlFlowBatch(tsql), batch);
}

void TstTsqlBatch::run_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QVariantMap>("answers");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("result"); // "!construct" for a DialectError

    const QString addWord
        = u"IF NOT EXISTS (SELECT 1 FROM LANGDICT WHERE TR = 'x')  INSERT INTO LANGDICT (TR) VALUES ('x')"_s;
    // With no answer EXISTS is false, NOT turns it into true, and the INSERT runs.
    QTest::newRow("if_not_exists_missing")
        << addWord << QVariantMap()
        << QStringList { u"exists SELECT 1 FROM LANGDICT WHERE TR = 'x'"_s,
               u"execute INSERT INTO LANGDICT (TR) VALUES ('x')"_s }
        << QString();
    QTest::newRow("if_not_exists_present")
        << addWord << QVariantMap { { u"exists SELECT 1 FROM LANGDICT WHERE TR = 'x'"_s, true } }
        << QStringList { u"exists SELECT 1 FROM LANGDICT WHERE TR = 'x'"_s } << QString();

    const QString message
        = u" IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1 AND ([TR] = 'K' OR EN='K')))\r INSERT INTO [LANGDICT] ([TYPE],TR,EN) VALUES (1,'K','T')\r ELSE UPDATE LANGDICT SET EN = 'T'\r WHERE [TYPE]=1 AND TR = 'K'"_s;
    // The query is expected without the parentheses around NOT and EXISTS but with its own inner
    // ones, so the matching closing bracket has to be found by nesting depth.
    const QString messageQuery
        = u"exists SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1 AND ([TR] = 'K' OR EN='K')"_s;
    QTest::newRow("if_not_else_insert")
        << message << QVariantMap()
        << QStringList { messageQuery,
               u"execute INSERT INTO [LANGDICT] ([TYPE],TR,EN) VALUES (1,'K','T')"_s }
        << QString();
    // The carriage return before WHERE stays in the expected text: statements are passed on as
    // written, not reformatted.
    QTest::newRow("if_not_else_update")
        << message << QVariantMap { { messageQuery, true } }
        << QStringList { messageQuery,
               u"execute UPDATE LANGDICT SET EN = 'T'\r WHERE [TYPE]=1 AND TR = 'K'"_s }
        << QString();

    const QString programDate
        = u"IF (SELECT COUNT(*) FROM PTARIH)=0 \r\nINSERT INTO PTARIH (TARIH) VALUES('20260305')"_s;
    QTest::newRow("if_count_zero")
        << programDate << QVariantMap { { u"scalar SELECT COUNT(*) FROM PTARIH"_s, 0 } }
        << QStringList { u"scalar SELECT COUNT(*) FROM PTARIH"_s,
               u"execute INSERT INTO PTARIH (TARIH) VALUES('20260305')"_s }
        << QString();
    QTest::newRow("if_count_one") << programDate
                                  << QVariantMap { { u"scalar SELECT COUNT(*) FROM PTARIH"_s, 1 } }
                                  << QStringList { u"scalar SELECT COUNT(*) FROM PTARIH"_s }
                                  << QString();
    // The answer is a double and the literal an integer, so the comparison must be numeric: 5.0 >=
    // 5 holds and the DELETE runs.
    QTest::newRow("if_compare_at_least")
        << u"IF (SELECT MAX(N) FROM T) >= 5 DELETE FROM T"_s
        << QVariantMap { { u"scalar SELECT MAX(N) FROM T"_s, 5.0 } }
        << QStringList { u"scalar SELECT MAX(N) FROM T"_s, u"execute DELETE FROM T"_s }
        << QString();
    // MAX over no rows is NULL, and NULL < 5 is unknown, which sends control to the ELSE branch.
    QTest::newRow("if_compare_null_is_not_true")
        << u"IF (SELECT MAX(N) FROM T) < 5 DELETE FROM T ELSE DELETE FROM U"_s << QVariantMap()
        << QStringList { u"scalar SELECT MAX(N) FROM T"_s, u"execute DELETE FROM U"_s }
        << QString();
    // NOT of unknown is still unknown, so nothing may run. If the comparison were reduced to false
    // first, NOT would make it true and the DELETE would empty the table.
    QTest::newRow("if_not_compare_null_is_not_true")
        << u"IF NOT ((SELECT MAX(N) FROM T) < 5) DELETE FROM T"_s << QVariantMap()
        << QStringList { u"scalar SELECT MAX(N) FROM T"_s } << QString();
    // The operator and the minus sign touch, so <>-1 has to split into <> and -1. As 3 differs
    // from -1, the UPDATE runs.
    QTest::newRow("if_compare_negative")
        << u"IF (SELECT MIN(N) FROM T)<>-1 UPDATE T SET N = -1"_s
        << QVariantMap { { u"scalar SELECT MIN(N) FROM T"_s, 3 } }
        << QStringList { u"scalar SELECT MIN(N) FROM T"_s, u"execute UPDATE T SET N = -1"_s }
        << QString();

    const QString blocks
        = u"IF NOT EXISTS (SELECT * FROM T WHERE A=1)\r\nBEGIN\r\n INSERT INTO T (A) VALUES (1);\r\n UPDATE U SET N = N + 1\r\nEND\r\nELSE BEGIN DELETE FROM T WHERE A=1 END"_s;
    // Both statements of the block run in order, and neither the semicolon nor END may leak into
    // their text.
    QTest::newRow("begin_end_then")
        << blocks << QVariantMap()
        << QStringList { u"exists SELECT * FROM T WHERE A=1"_s,
               u"execute INSERT INTO T (A) VALUES (1)"_s, u"execute UPDATE U SET N = N + 1"_s }
        << QString();
    QTest::newRow("begin_end_else")
        << blocks << QVariantMap { { u"exists SELECT * FROM T WHERE A=1"_s, true } }
        << QStringList { u"exists SELECT * FROM T WHERE A=1"_s,
               u"execute DELETE FROM T WHERE A=1"_s }
        << QString();
    // A is true and B is false, so the DELETE on B shows that ELSE belongs to the nearest IF.
    // Bound to the outer IF, it would leave only the two exists calls.
    QTest::newRow("nested_if_else_binds_inner")
        << u"IF EXISTS (SELECT 1 FROM A) IF EXISTS (SELECT 1 FROM B) DELETE FROM A ELSE DELETE FROM B"_s
        << QVariantMap { { u"exists SELECT 1 FROM A"_s, true } }
        << QStringList { u"exists SELECT 1 FROM A"_s, u"exists SELECT 1 FROM B"_s,
               u"execute DELETE FROM B"_s }
        << QString();
    // SET ANSI_WARNINGS is accepted but expected to reach the executor in no form, and the SELECT
    // remains part of the INSERT.
    QTest::newRow("several_statements")
        << u" SET ANSI_WARNINGS  OFF \r\nTRUNCATE TABLE EFATURA_FIRMA\r\nINSERT INTO EFATURA_FIRMA (VDNO,KODU) SELECT VDNO,KODU FROM EFATURA_FIRMA_tmp_1"_s
        << QVariantMap()
        << QStringList { u"execute TRUNCATE TABLE EFATURA_FIRMA"_s,
               u"execute INSERT INTO EFATURA_FIRMA (VDNO,KODU) SELECT VDNO,KODU FROM EFATURA_FIRMA_tmp_1"_s }
        << QString();
    // The empty statement between the two semicolons must not produce an execute call.
    QTest::newRow("semicolons") << u"DELETE FROM T;;DELETE FROM U;"_s << QVariantMap()
                                << QStringList { u"execute DELETE FROM T"_s,
                                       u"execute DELETE FROM U"_s }
                                << QString();

    // Key allocation
    QTest::newRow("spreadid2")
        << u"DECLARE @ID INT\rEXEC SPREADID2 'GIRIS','GIRISID', @ID OUTPUT\rSELECT @ID"_s
        << QVariantMap { { u"call SPREADID2"_s, 42 } }
        << QStringList { u"call SPREADID2('GIRIS','GIRISID')"_s } << u"SELECT 42"_s;
    // The literal arrives decoded, N'O''T' as O'T, and the OUTPUT argument is not passed. The
    // procedure's return value 7 goes into @ID, and the closing SELECT is handed back as text with
    // the value filled in, keeping its alias.
    QTest::newRow("spreadid2_alias")
        << u"DECLARE @ID INT; EXEC SPREADID2 N'O''T', N'F', @ID OUTPUT; SELECT @ID AS NEWID;"_s
        << QVariantMap { { u"call SPREADID2"_s, qlonglong(7) } }
        << QStringList { u"call SPREADID2('O'T','F')"_s } << u"SELECT 7 AS NEWID"_s;
    QTest::newRow("exec_dbo") << u"EXEC dbo.[SP_AQUA_LOG] 'GIRIS', 15, 'USR', 'YENILE'"_s
                              << QVariantMap { { u"call SP_AQUA_LOG"_s, QVariant() } }
                              << QStringList { u"call SP_AQUA_LOG('GIRIS',15,'USR','YENILE')"_s }
                              << QString();
    // The name is expected without schema and brackets. The error comes from the executor itself,
    // so the call is already in the log when it is thrown.
    QTest::newRow("exec_unknown") << u"EXEC DBO.[SP_REZKISI_PFOLYOTURID_UPD]"_s << QVariantMap()
                                  << QStringList { u"call SP_REZKISI_PFOLYOTURID_UPD()"_s }
                                  << u"!EXEC SP_REZKISI_PFOLYOTURID_UPD"_s;

    // Variables
    const QString warehouse
        = u"DECLARE @DEPOID INT SELECT TOP 1 @DEPOID = DEPOID FROM DEPO WHERE ISNULL(ANADEPO, 0) = 1 ORDER BY DEPOID ASC INSERT INTO FATURA (FATID, DEPOID) VALUES (7, @DEPOID)"_s;
    // The assignment disappears from the select list while TOP, WHERE and ORDER BY stay, which
    // leaves a query for one value.
    const QString warehouseQuery
        = u"scalar SELECT TOP 1 DEPOID FROM DEPO WHERE ISNULL(ANADEPO, 0) = 1 ORDER BY DEPOID ASC"_s;
    QTest::newRow("select_assign")
        << warehouse << QVariantMap { { warehouseQuery, 3 } }
        << QStringList { warehouseQuery,
               u"execute INSERT INTO FATURA (FATID, DEPOID) VALUES (7, 3)"_s }
        << QString();
    // Without a row the variable is NULL and must be written as the keyword, so the INSERT still
    // runs.
    QTest::newRow("select_assign_no_row")
        << warehouse << QVariantMap()
        << QStringList { warehouseQuery,
               u"execute INSERT INTO FATURA (FATID, DEPOID) VALUES (7, NULL)"_s }
        << QString();
    // Values are inserted as literals by type: the integer becomes 5, and the string gets an N
    // prefix and a doubled quote, N'O''Neil'. The scalar query must run before the INSERT that
    // uses its result.
    QTest::newRow("set_variable")
        << u"DECLARE @N NVARCHAR(20), @K INT = 5 SET @N = (SELECT ADI FROM FISTUR WHERE ID = @K) INSERT INTO T (ADI, K) VALUES (@N, @K)"_s
        << QVariantMap { { u"scalar SELECT ADI FROM FISTUR WHERE ID = 5"_s, u"O'Neil"_s } }
        << QStringList { u"scalar SELECT ADI FROM FISTUR WHERE ID = 5"_s,
               u"execute INSERT INTO T (ADI, K) VALUES (N'O''Neil', 5)"_s }
        << QString();
    // A SELECT in the branch taken becomes the result of the batch and is not sent to the
    // executor.
    QTest::newRow("if_else_result")
        << u"IF EXISTS (SELECT 1 FROM T) SELECT 1 AS VAR ELSE SELECT 0 AS VAR"_s
        << QVariantMap { { u"exists SELECT 1 FROM T"_s, true } }
        << QStringList { u"exists SELECT 1 FROM T"_s } << u"SELECT 1 AS VAR"_s;

    // What cannot run: refused before anything runs
    QTest::newRow("object_id") << u"  IF OBJECT_ID('tempdb..#LD') IS NOT NULL  DROP TABLE #LD"_s
                               << QVariantMap() << QStringList() << u"!OBJECT_ID()"_s;
    QTest::newRow("catalog_in_condition")
        << u"IF NOT EXISTS (SELECT * FROM syscolumns INNER JOIN sysobjects ON sysobjects.id = SYSCOLUMNS.id  WHERE SYSCOLUMNS.NAME = 'C' AND sysobjects.name = 'T')  ALTER TABLE [T] ADD [C] INT"_s
        << QVariantMap() << QStringList() << u"!syscolumns"_s;
    QTest::newRow("sys_in_condition")
        << u"IF (SELECT max_length FROM sys.all_columns WHERE object_id=OBJECT_ID('USER') AND name='GOREVI')<50 \r ALTER TABLE [USER] ALTER COLUMN GOREVI NVARCHAR(50)"_s
        << QVariantMap() << QStringList() << u"!sys.all_columns"_s;
    QTest::newRow("master_in_condition")
        << u"IF (SELECT COUNT(*) FROM master.dbo.SYSDATABASES WHERE name='NEMRASETUP')=1 \r INSERT INTO NEMRASETUP.DBO.SIRKETLER (SIRKETADI) VALUES ('A')"_s
        << QVariantMap() << QStringList() << u"!master.dbo.SYSDATABASES"_s;
    // The first INSERT could run by itself, so the empty call list shows that the whole text is
    // checked before the first statement is executed.
    QTest::newRow("go") << u"INSERT INTO T VALUES (1)\r\nGO\r\nINSERT INTO T VALUES (2)"_s
                        << QVariantMap() << QStringList() << u"!GO"_s;
    QTest::newRow("temporary_table") << u"SELECT * INTO #LD FROM LANGDICT DELETE FROM LANGDICT"_s
                                     << QVariantMap() << QStringList() << u"!temporary table #LD"_s;
    QTest::newRow("undeclared_variable") << u"EXEC SPREADID2 'T','F', @ID OUTPUT SELECT @ID"_s
                                         << QVariantMap() << QStringList() << u"!variable @ID"_s;
    // Only a final SELECT can be handed back as the result, so one followed by another statement
    // is refused.
    QTest::newRow("select_in_the_middle") << u"SELECT 1 INSERT INTO T VALUES (1)"_s << QVariantMap()
                                          << QStringList() << u"!SELECT before the end"_s;
    // BEGIN followed by TRAN opens a transaction, not a block, even though the text ends in END.
    QTest::newRow("begin_transaction") << u"BEGIN TRAN DELETE FROM T END"_s << QVariantMap()
                                       << QStringList() << u"!BEGIN TRANSACTION"_s;
    // Unlike ANSI_WARNINGS above, this option changes how dates are read, so it must be refused
    // and not skipped.
    QTest::newRow("set_dateformat") << u"SET DATEFORMAT dmy SELECT 1"_s << QVariantMap()
                                    << QStringList() << u"!SET DATEFORMAT"_s;
    QTest::newRow("if_and")
        << u"IF EXISTS (SELECT 1 FROM T) AND EXISTS (SELECT 1 FROM U) DELETE FROM T"_s
        << QVariantMap() << QStringList() << u"!IF ... AND"_s;
    QTest::newRow("begin_without_end")
        << u"BEGIN DELETE FROM T"_s << QVariantMap() << QStringList() << u"!BEGIN without END"_s;
    QTest::newRow("while") << u"WHILE (SELECT COUNT(*) FROM T) > 0 DELETE FROM T"_s << QVariantMap()
                           << QStringList() << u"!WHILE"_s;
}

void TstTsqlBatch::run()
{
    QFETCH(QString, tsql);
    QFETCH(QVariantMap, answers);
    QFETCH(QStringList, calls);
    QFETCH(QString, result);
    RecordingExecutor executor(answers);
    QString actual;
    // Only DialectError is turned into a result; any other exception escapes and fails the test.
    try {
        actual = vp::sql::runControlFlowBatch(tsql, executor);
    } catch (const vp::sql::DialectError &e) {
        // The exclamation mark puts errors and results into one string, so a row needs a single
        // column for both.
        actual = u"!"_s + e.construct();
    }
    if (result.startsWith(u'!')) {
        // The error only has to contain the expected words, in any case, so rows do not depend on
        // its full wording. The leading mark is checked separately, so a returned SELECT that
        // happens to contain them does not pass.
        QVERIFY2(actual.startsWith(u'!') && actual.contains(result.mid(1), Qt::CaseInsensitive),
            qPrintable(
                u"got \"%1\", expected an error naming \"%2\""_s.arg(actual, result.mid(1))));
    } else {
        QCOMPARE(actual, result);
    }
    // Checked for errors too: a refused batch must have made no request, while exec_unknown must
    // show exactly one.
    QCOMPARE(executor.calls, calls);
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TstTsqlBatch)
#include "tst_tsqlbatch.moc"
