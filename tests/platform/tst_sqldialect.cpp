// The SQL dialects: T-SQL as the Parts write it, and what SQLite and PostgreSQL get instead.
#include "platform/sql/sqldialect.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::sql::DatabaseNames;
using vp::sql::DialectError;
using vp::sql::Engine;
using vp::sql::SqlDialect;

namespace {

// An expected text that starts with "!" is a DialectError whose construct contains the rest.
QString translated(Engine engine, const QString &tsql, const DatabaseNames &names = {})
{
    // Folds both outcomes into one string, so a row can hold either a translation or a refusal in
    // the same column. With "SELECT TOP 50 PERCENT * FROM T" the DialectError is caught here and
    // the caller gets "!TOP 50 PERCENT". An exception of another type is not caught and fails the
    // test.
    try {
        // Takes just the text of the Translation. The list of databases it also carries is dropped
        // here and compared in databases().
        return SqlDialect(engine, names).translate(tsql).sql;
    } catch (const DialectError &e) {
        // Uses construct() and not message(), so the rows depend on the name of the refused
        // construct and not on the wording of the sentence around it.
        return u"!"_s + e.construct();
    }
}

// The check macros return from this helper, not from its caller. A mismatch on SQLite is recorded
// and translate() still goes on to the PostgreSQL comparison, so one run can report both.
void compareTranslation(const QString &actual, const QString &expected)
{
    // Both texts must be refusals to take this branch. If one is a refusal and the other a
    // translation, the exact comparison below fails and prints both, which shows an unexpected
    // error as well as a missing one.
    if (expected.startsWith(u'!') && actual.startsWith(u'!')) {
        // The expected text is a fragment and its case is ignored, so a row need not repeat the
        // whole construct: "!CHARINDEX with 3" matches a longer text that contains those words. A
        // bare "!" would match every refusal, so a row should name something.
        QVERIFY2(actual.contains(expected.mid(1), Qt::CaseInsensitive),
            qPrintable(
                u"error \"%1\", expected one naming \"%2\""_s.arg(actual.mid(1), expected.mid(1))));
        // Without this return the fragment would also go through the whole-text comparison and
        // fail wherever the construct is longer.
        return;
    }
    // The whole texts: QCOMPARE cuts long ones short.
    QVERIFY2(
        actual == expected, qPrintable(u"\n   actual: %1\n expected: %2"_s.arg(actual, expected)));
}

} // namespace

// Checks text against text and opens no database, so a passing row proves the expected wording,
// not that an engine accepts it. Slots with a _data partner run once for each row that the partner
// adds.
class TstSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    // Shares the rows of translate_data(), so a row added there for SQLite and PostgreSQL is also
    // checked to pass unchanged on SQL Server, even where the other two refuse it.
    void sqlServerUnchanged_data() { translate_data(); }
    void sqlServerUnchanged();
    void databases_data();
    void databases();
    void literals_data();
    void literals();
    void quoteName_data();
    void quoteName();
    void engineNames();
    void errorMessageNamesConstruct();
};

// Each row gives the T-SQL, then the SQLite text, then the PostgreSQL text. Blanks, tabs and line
// ends count, because compareTranslation() compares translations character by character.
void TstSqlDialect::translate_data()
{
    // The values streamed into a row fill the columns in the order declared here, while QFETCH
    // finds them by name. Swapping two of these lines would silently exchange the expectations of
    // the engines.
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");

    // TOP n
    QTest::newRow("top") << u"SELECT TOP 1 ID FROM LOCATIONS WHERE REFTYPE = 3 AND REFID = 7"_s
                         << u"SELECT ID FROM LOCATIONS WHERE REFTYPE = 3 AND REFID = 7 LIMIT 1"_s
                         << u"SELECT ID FROM LOCATIONS WHERE REFTYPE = 3 AND REFID = 7 LIMIT 1"_s;
    // The parentheses belong to TOP and go with it: what follows LIMIT is the bare number.
    QTest::newRow("top_parenthesised")
        << u"SELECT TOP (5) * FROM T"_s << u"SELECT * FROM T LIMIT 5"_s
        << u"SELECT * FROM T LIMIT 5"_s;
    // TOP is taken out from behind DISTINCT, which stays, so duplicates are still removed before
    // the rows are counted.
    QTest::newRow("top_distinct") << u"SELECT DISTINCT TOP 10 KODU FROM T ORDER BY KODU"_s
                                  << u"SELECT DISTINCT KODU FROM T ORDER BY KODU LIMIT 10"_s
                                  << u"SELECT DISTINCT KODU FROM T ORDER BY KODU LIMIT 10"_s;
    // Zero is a real limit and must not be mistaken for "no limit": the query gives the columns
    // and no rows. The select_into row depends on the same rule.
    QTest::newRow("top_zero") << u"SELECT TOP 0 * FROM EFATURA_LOG"_s
                              << u"SELECT * FROM EFATURA_LOG LIMIT 0"_s
                              << u"SELECT * FROM EFATURA_LOG LIMIT 0"_s;
    // LIMIT has to follow ORDER BY, so the number is held back until the end of the SELECT and not
    // written where TOP stood.
    QTest::newRow("top_order_by") << u"SELECT TOP 1 SUBEID FROM SUBELER ORDER BY SUBEID ASC"_s
                                  << u"SELECT SUBEID FROM SUBELER ORDER BY SUBEID ASC LIMIT 1"_s
                                  << u"SELECT SUBEID FROM SUBELER ORDER BY SUBEID ASC LIMIT 1"_s;
    // The limit belongs to the SELECT that held TOP. It is written before the closing parenthesis
    // of the subquery, and the outer SELECT with its own ORDER BY gets none.
    QTest::newRow("top_in_subquery")
        << u"SELECT * FROM T WHERE ID IN (SELECT TOP 2 ID FROM U ORDER BY ID DESC) ORDER BY ID"_s
        << u"SELECT * FROM T WHERE ID IN (SELECT ID FROM U ORDER BY ID DESC LIMIT 2) ORDER BY ID"_s
        << u"SELECT * FROM T WHERE ID IN (SELECT ID FROM U ORDER BY ID DESC LIMIT 2) ORDER BY ID"_s;
    // The subquery sits two parentheses deep, and its LIMIT goes before the innermost one.
    // Bracketed names change on PostgreSQL while the bare TR stays as written.
    QTest::newRow("top_in_exists")
        << u"SELECT 1 WHERE NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1))"_s
        << u"SELECT 1 WHERE NOT (EXISTS(SELECT TR FROM [LANGDICT] WHERE [TYPE]=1 LIMIT 1))"_s
        << u"SELECT 1 WHERE NOT (EXISTS(SELECT TR FROM \"langdict\" WHERE \"type\"=1 LIMIT 1))"_s;
    // The inner SELECT in the FROM list ends first but had no TOP, so the limit must skip it and
    // land after the outer ORDER BY.
    QTest::newRow("top_report_step")
        << u"SELECT TOP 1 KODU AS XYZALANI, * FROM (SELECT * FROM STOK) AS TBL1 WHERE KODU < 'B' ORDER BY KODU DESC"_s
        << u"SELECT KODU AS XYZALANI, * FROM (SELECT * FROM STOK) AS TBL1 WHERE KODU < 'B' ORDER BY KODU DESC LIMIT 1"_s
        << u"SELECT KODU AS XYZALANI, * FROM (SELECT * FROM STOK) AS TBL1 WHERE KODU < 'B' ORDER BY KODU DESC LIMIT 1"_s;
    // A hundred percent is every row, so the clause can be dropped without a LIMIT in its place.
    QTest::newRow("top_100_percent")
        << u"SELECT TOP 100 PERCENT * FROM (SELECT A FROM T) T ORDER BY A"_s
        << u"SELECT * FROM (SELECT A FROM T) T ORDER BY A"_s
        << u"SELECT * FROM (SELECT A FROM T) T ORDER BY A"_s;
    // The limit goes before the closing semicolon; after it, LIMIT would start a second statement.
    QTest::newRow("top_semicolon") << u"SELECT TOP 3 A FROM T;"_s << u"SELECT A FROM T LIMIT 3;"_s
                                   << u"SELECT A FROM T LIMIT 3;"_s;
    // LIMIT takes a number of rows, and half of the table is not known while translating, so other
    // percentages are refused.
    QTest::newRow("top_other_percent")
        << u"SELECT TOP 50 PERCENT * FROM T"_s << u"!TOP 50 PERCENT"_s << u"!TOP 50 PERCENT"_s;
    // In T-SQL this TOP limits the first SELECT alone, while a LIMIT at the end would cut the
    // whole union. The meaning would change, so the translation stops.
    QTest::newRow("top_union") << u"SELECT TOP 1 A FROM T UNION SELECT B FROM U"_s
                               << u"!TOP in a UNION"_s << u"!TOP in a UNION"_s;

    // Lock and index hints
    QTest::newRow("nolock_with") << u"SELECT  * FROM [SUBELER] WITH(NOLOCK) "_s
                                 << u"SELECT  * FROM [SUBELER] "_s
                                 << u"SELECT  * FROM \"subeler\" "_s;
    // Two rules meet here. The hint goes although a blank stands before its parenthesis, and both
    // '+' turn into '||' because the chain KODU+' '+ACIKLAMA contains a text literal, though the
    // columns alone say nothing about their type.
    QTest::newRow("nolock_composed")
        << u"SELECT FAALIYETID,KODU,ACIKLAMA,KODU+' '+ACIKLAMA AS KODAD,DOVTURU FROM [FAALIYET_PLAN] WITH(NOLOCK )  ORDER BY KODU "_s
        << u"SELECT FAALIYETID,KODU,ACIKLAMA,KODU||' '||ACIKLAMA AS KODAD,DOVTURU FROM [FAALIYET_PLAN]  ORDER BY KODU "_s
        << u"SELECT FAALIYETID,KODU,ACIKLAMA,KODU||' '||ACIKLAMA AS KODAD,DOVTURU FROM \"faaliyet_plan\"  ORDER BY KODU "_s;
    // The single blank before the hint goes with it and the two blanks after it stay, hence
    // "[GIRIS]  WHERE" with two.
    QTest::newRow("nolock_filter")
        << u"SELECT  * FROM [GIRIS] WITH(NOLOCK )  WHERE ( (1=0)  AND  (SUBEID=3) )"_s
        << u"SELECT  * FROM [GIRIS]  WHERE ( (1=0)  AND  (SUBEID=3) )"_s
        << u"SELECT  * FROM \"giris\"  WHERE ( (1=0)  AND  (SUBEID=3) )"_s;
    QTest::newRow("nolock_with_blank")
        << u"SELECT TARIH FROM PTARIH WITH (NOLOCK)"_s << u"SELECT TARIH FROM PTARIH"_s
        << u"SELECT TARIH FROM PTARIH"_s;
    // The hint may stand without WITH. It then looks like an argument list after a name, and it is
    // the word NOLOCK inside that marks it for removal.
    QTest::newRow("nolock_bare")
        << u"SELECT SIRANO FROM SAYACLAR (NOLOCK) WHERE [TABLENAME] = 'GIRIS'"_s
        << u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = 'GIRIS'"_s
        << u"SELECT SIRANO FROM SAYACLAR WHERE \"tablename\" = 'GIRIS'"_s;
    // The whole hint list goes, not just NOLOCK: a leftover INDEX=IX_GIRIS would be a syntax error
    // on both engines.
    QTest::newRow("nolock_index")
        << u"SELECT * FROM [GIRIS] WITH(NOLOCK , INDEX=IX_GIRIS)  WHERE SUBEID=3"_s
        << u"SELECT * FROM [GIRIS]  WHERE SUBEID=3"_s
        << u"SELECT * FROM \"giris\"  WHERE SUBEID=3"_s;
    QTest::newRow("nolock_spaced")
        << u"SELECT COUNT(*) FROM FATURA WITH ( NOLOCK ) WHERE ISNULL(FISDURUMID, 0) >= -1"_s
        << u"SELECT COUNT(*) FROM FATURA WHERE IFNULL(FISDURUMID, 0) >= -1"_s
        << u"SELECT COUNT(*) FROM FATURA WHERE COALESCE(FISDURUMID, 0) >= -1"_s;
    // Hints are removed after every table of a join, and the aliases in front of them stay because
    // the ON condition uses them.
    QTest::newRow("nolock_join")
        << u"SELECT F.STOKID FROM FATISL F WITH (NOLOCK) INNER JOIN FATURA A WITH (NOLOCK) ON A.FATID = F.FATID"_s
        << u"SELECT F.STOKID FROM FATISL F INNER JOIN FATURA A ON A.FATID = F.FATID"_s
        << u"SELECT F.STOKID FROM FATISL F INNER JOIN FATURA A ON A.FATID = F.FATID"_s;
    // Nothing separates the hint from WHERE here, so a blank has to be put in its place. Without
    // it T and WHERE would run together as TWHERE.
    QTest::newRow("nolock_glued") << u"SELECT A FROM T(NOLOCK)WHERE A=1"_s
                                  << u"SELECT A FROM T WHERE A=1"_s
                                  << u"SELECT A FROM T WHERE A=1"_s;
    // T-SQL may name the updated table again in FROM to give it a hint. The clause adds nothing
    // when it names the target alone, and left in place it would bring the table in a second time,
    // so it is removed together with the hint.
    QTest::newRow("update_from_target")
        << u"UPDATE SAYACLAR SET SIRANO = ISNULL(SIRANO,0) + 1 FROM SAYACLAR (NOLOCK) WHERE [TABLENAME] = 'GIRIS'"_s
        << u"UPDATE SAYACLAR SET SIRANO = IFNULL(SIRANO,0) + 1 WHERE [TABLENAME] = 'GIRIS'"_s
        << u"UPDATE SAYACLAR SET SIRANO = COALESCE(SIRANO,0) + 1 WHERE \"tablename\" = 'GIRIS'"_s;
    // Removing the FROM clause also takes the two blanks after it, leaving one before WHERE. This
    // differs from a plain hint, where the blanks after it stay.
    QTest::newRow("update_from_target_access")
        << u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 FROM SAYACLAR (NOLOCK)  WHERE [TABLENAME] = 'X'"_s
        << u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 WHERE [TABLENAME] = 'X'"_s
        << u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 WHERE \"tablename\" = 'X'"_s;
    // Here FROM brings in a second table whose values are needed, so it cannot be dropped as in
    // the rows above and the statement is refused.
    QTest::newRow("update_from_join")
        << u"UPDATE A SET X = B.X FROM A INNER JOIN B ON A.ID = B.ID"_s << u"!UPDATE ... FROM"_s
        << u"!UPDATE ... FROM"_s;
    // Line ends inside the statement, even between the arguments of a call, are carried over as
    // they stand while the function name is replaced.
    QTest::newRow("update_counter_lines")
        << u"\r\nUPDATE\r\n SAYACLAR\r\n SET SIRANO = ISNULL( SIRANO,\r\n 0\r\n )\r\n + 1\r\n WHERE [TABLENAME] = 'FATURA'"_s
        << u"\r\nUPDATE\r\n SAYACLAR\r\n SET SIRANO = IFNULL( SIRANO,\r\n 0\r\n )\r\n + 1\r\n WHERE [TABLENAME] = 'FATURA'"_s
        << u"\r\nUPDATE\r\n SAYACLAR\r\n SET SIRANO = COALESCE( SIRANO,\r\n 0\r\n )\r\n + 1\r\n WHERE \"tablename\" = 'FATURA'"_s;

    // Names
    QTest::newRow("bracketed_reserved")
        << u"SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,ISLEM,[TABLE] AS TABLOADI FROM [LOG] WITH(NOLOCK) "_s
        << u"SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,ISLEM,[TABLE] AS TABLOADI FROM [LOG] "_s
        << u"SELECT LOGID,TARIH,SAAT,\"user\" AS KULLANICI,ISLEM,\"table\" AS TABLOADI FROM \"log\" "_s;
    // SQLite accepts square brackets, so they stay. PostgreSQL needs double quotes and folds
    // unquoted names to lower case, so the quoted name is lowered too: "database" then means the
    // same column as a bare DATABASE would in another statement.
    QTest::newRow("bracketed_not") << u"SELECT [NOT], [SQL], [DATABASE] FROM REHBER"_s
                                   << u"SELECT [NOT], [SQL], [DATABASE] FROM REHBER"_s
                                   << u"SELECT \"not\", \"sql\", \"database\" FROM REHBER"_s;
    // A name that is already in double quotes is lowered on PostgreSQL like a bracketed one, so
    // both spellings lead to the same column.
    QTest::newRow("double_quoted")
        << u"SELECT \"Adı Soyadı\" FROM T"_s << u"SELECT \"Adı Soyadı\" FROM T"_s
        << u"SELECT \"adı soyadı\" FROM T"_s;
    // The owner goes in either spelling, with or without brackets, since neither engine has a
    // schema of that name by default. The alias S is not touched.
    QTest::newRow("dbo_owner") << u"SELECT * FROM [dbo].[SIRKETLER] S, dbo.SUBELER"_s
                               << u"SELECT * FROM [SIRKETLER] S, SUBELER"_s
                               << u"SELECT * FROM \"sirketler\" S, SUBELER"_s;
    // COUNTER is also a data type in the Jet spelling. In a query it is a plain column name and
    // must pass; the type is recognised where a column is defined, as in create_jet_address_book.
    QTest::newRow("counter_as_column")
        << u"SELECT COUNTER, ADISOYADI FROM REHBER WHERE COUNTER = 5"_s
        << u"SELECT COUNTER, ADISOYADI FROM REHBER WHERE COUNTER = 5"_s
        << u"SELECT COUNTER, ADISOYADI FROM REHBER WHERE COUNTER = 5"_s;
    // A named placeholder passes with its colon and its case, because the caller binds by that
    // name. The run of blanks after THEN also stays.
    QTest::newRow("placeholder")
        << u"SELECT PARENTID,CASE WHEN ISNULL(REPORTTYPE,0)=0 THEN     0 ELSE 1 END AS IMGINDEX FROM NEMRASETUP..RT_REPORTS R  WHERE R.MODULEID = :MODULEID"_s
        << u"SELECT PARENTID,CASE WHEN IFNULL(REPORTTYPE,0)=0 THEN     0 ELSE 1 END AS IMGINDEX FROM NEMRASETUP.RT_REPORTS R  WHERE R.MODULEID = :MODULEID"_s
        << u"SELECT PARENTID,CASE WHEN COALESCE(REPORTTYPE,0)=0 THEN     0 ELSE 1 END AS IMGINDEX FROM nemrasetup.RT_REPORTS R  WHERE R.MODULEID = :MODULEID"_s;

    // Three-part names
    QTest::newRow("setup_dotdot")
        << u"INSERT INTO NEMRASETUP..TRANSACTION_LOG (UUID, PROGRAM) VALUES\r('a','b')"_s
        << u"INSERT INTO NEMRASETUP.TRANSACTION_LOG (UUID, PROGRAM) VALUES\r('a','b')"_s
        << u"INSERT INTO nemrasetup.TRANSACTION_LOG (UUID, PROGRAM) VALUES\r('a','b')"_s;
    // The three parts become two: the database turns into the schema and the owner is dropped. On
    // SQLite that schema is the name of an attached file.
    QTest::newRow("setup_dbo") << u"SELECT * FROM NEMRASETUP.DBO.SIRKETLER"_s
                               << u"SELECT * FROM NEMRASETUP.SIRKETLER"_s
                               << u"SELECT * FROM nemrasetup.SIRKETLER"_s;
    // Quoting follows the source part by part. On PostgreSQL the bracketed table is quoted and
    // lowered, while the schema, written without brackets, is lowered but stays bare.
    QTest::newRow("setup_bracketed") << u"SELECT * FROM NEMRASETUP.[dbo].[EFATURA_FIRMA]"_s
                                     << u"SELECT * FROM NEMRASETUP.[EFATURA_FIRMA]"_s
                                     << u"SELECT * FROM nemrasetup.\"efatura_firma\""_s;
    // The column appears bracketed and bare in one statement. PostgreSQL gets "guid" and GUID,
    // which are the same column because the bare one is folded to lower case.
    QTest::newRow("std_reports")
        << u"SELECT [GUID] FROM STD_REPORTS..RT_REPORTS WHERE GUID = 'x' "_s
        << u"SELECT [GUID] FROM STD_REPORTS.RT_REPORTS WHERE GUID = 'x' "_s
        << u"SELECT \"guid\" FROM std_reports.RT_REPORTS WHERE GUID = 'x' "_s;
    // The three-part form does not turn a server catalog into a schema: it is refused, and the
    // error names all three parts.
    QTest::newRow("master_catalog")
        << u"SELECT * FROM master.dbo.sysdatabases WHERE name='X'"_s
        << u"!master.dbo.sysdatabases"_s << u"!master.dbo.sysdatabases"_s;

    // Literals
    QTest::newRow("nstring") << u"SELECT * FROM [USER] WHERE KODU=N'AHMET'"_s
                             << u"SELECT * FROM [USER] WHERE KODU='AHMET'"_s
                             << u"SELECT * FROM \"user\" WHERE KODU='AHMET'"_s;
    // Nothing inside a literal may be translated. This one holds brackets, an N prefix, both
    // comment marks, TOP, ISNULL, a plus and a date, and its doubled quotes must not be taken for
    // its end.
    QTest::newRow("string_untouched")
        << u"SELECT * FROM T WHERE A = 'x [y] N''z'' -- /* TOP 1 */ ISNULL(a,b) + ''05.03.2026'''"_s
        << u"SELECT * FROM T WHERE A = 'x [y] N''z'' -- /* TOP 1 */ ISNULL(a,b) + ''05.03.2026'''"_s
        << u"SELECT * FROM T WHERE A = 'x [y] N''z'' -- /* TOP 1 */ ISNULL(a,b) + ''05.03.2026'''"_s;
    // The line comment goes but its line end stays, which keeps A and FROM apart. The blanks
    // around each comment remain, so one blank is left before the line end and two before WHERE.
    QTest::newRow("comments") << u"SELECT A -- the code\r\nFROM T /* x */ WHERE B = 1"_s
                              << u"SELECT A \r\nFROM T  WHERE B = 1"_s
                              << u"SELECT A \r\nFROM T  WHERE B = 1"_s;
    // A literal without its closing quote would swallow the rest of the statement, so this is an
    // error and not a guess at where it ends.
    QTest::newRow("unterminated") << u"SELECT 'abc"_s << u"!unterminated string literal"_s
                                  << u"!unterminated string literal"_s;

    // Functions
    QTest::newRow("isnull") << u"SELECT USERID, KODU, ISNULL(ADI,KODU) AS ADI FROM [USER]"_s
                            << u"SELECT USERID, KODU, IFNULL(ADI,KODU) AS ADI FROM [USER]"_s
                            << u"SELECT USERID, KODU, COALESCE(ADI,KODU) AS ADI FROM \"user\""_s;
    // The number of arguments decides. Two arguments give IFNULL or COALESCE; one is the Jet test
    // for null and becomes IS NULL. The parentheses keep the test whole within the condition
    // around it.
    QTest::newRow("isnull_jet")
        << u"SELECT * FROM [USER] WHERE  (ISNULL(YGRUBU) OR YGRUBU=0) "_s
        << u"SELECT * FROM [USER] WHERE  ((YGRUBU IS NULL) OR YGRUBU=0) "_s
        << u"SELECT * FROM \"user\" WHERE  ((YGRUBU IS NULL) OR YGRUBU=0) "_s;
    // The collation is attached to the left operand and the ESCAPE clause follows the pattern,
    // before the parenthesis that closes the condition. The commas inside '%,A,%' separate
    // nothing.
    QTest::newRow("isnull_like")
        << u"SELECT * FROM T WHERE (F LIKE '%,A,%') OR  ISNULL(F,'')=''"_s
        << u"SELECT * FROM T WHERE (F LIKE '%,A,%') OR  IFNULL(F,'')=''"_s
        << u"SELECT * FROM T WHERE (F COLLATE public.vp_turkish ILIKE '%,A,%' ESCAPE '') OR  "
           u"COALESCE(F,'')=''"_s;
    // LIKE on PostgreSQL: SQL Server's Turkish case rule and no backslash escape unless written.
    QTest::newRow("like_not")
        << u"SELECT * FROM T WHERE A.F NOT LIKE N'%ş%' AND G=1"_s
        << u"SELECT * FROM T WHERE A.F NOT LIKE '%ş%' AND G=1"_s
        << u"SELECT * FROM T WHERE A.F COLLATE public.vp_turkish NOT ILIKE '%ş%' ESCAPE '' AND G=1"_s;
    // The statement brings its own ESCAPE, so no second one is added. In the C++ source '\\' is a
    // single backslash.
    QTest::newRow("like_escape_kept")
        << u"SELECT * FROM T WHERE [F] LIKE 'a\\%%' ESCAPE '\\'"_s
        << u"SELECT * FROM T WHERE [F] LIKE 'a\\%%' ESCAPE '\\'"_s
        << u"SELECT * FROM T WHERE \"f\" COLLATE public.vp_turkish ILIKE 'a\\%%' ESCAPE '\\'"_s;
    // The pattern is an expression here. ESCAPE must come after its last operand and before ORDER
    // BY; placed after the first literal it would split the concatenation.
    QTest::newRow("like_concatenated_pattern")
        << u"SELECT * FROM T WHERE F LIKE '%' + UPPER(G) + '%' ORDER BY F"_s
        << u"SELECT * FROM T WHERE F LIKE '%' || UPPER(G) || '%' ORDER BY F"_s
        << u"SELECT * FROM T WHERE F COLLATE public.vp_turkish ILIKE '%' || UPPER(G) || '%' "
           u"ESCAPE '' ORDER BY F"_s;
    // Removing the FROM clause and rewriting LIKE work on the same statement. The pattern ends at
    // AND, so ESCAPE goes there and not at the end of the text.
    QTest::newRow("like_in_update")
        << u"UPDATE T SET A=1 FROM T (NOLOCK) WHERE B LIKE 'x%' AND C=2"_s
        << u"UPDATE T SET A=1 WHERE B LIKE 'x%' AND C=2"_s
        << u"UPDATE T SET A=1 WHERE B COLLATE public.vp_turkish ILIKE 'x%' ESCAPE '' AND C=2"_s;
    // The left operand of the outer LIKE is a subquery with a LIKE of its own. The inner one ends
    // at its parenthesis, the outer one takes its collation after that parenthesis and ends at
    // THEN.
    QTest::newRow("like_in_subquery_and_case")
        << u"SELECT CASE WHEN (SELECT MAX(K) FROM U WHERE K LIKE 'X%') LIKE 'X1' THEN 1 END FROM T"_s
        << u"SELECT CASE WHEN (SELECT MAX(K) FROM U WHERE K LIKE 'X%') LIKE 'X1' THEN 1 END FROM T"_s
        << u"SELECT CASE WHEN (SELECT MAX(K) FROM U WHERE K COLLATE public.vp_turkish ILIKE 'X%' "
           u"ESCAPE '') COLLATE public.vp_turkish ILIKE 'X1' ESCAPE '' THEN 1 END FROM T"_s;
    // GETDATE() is local time. SQLite's 'now' is UTC, so 'localtime' is needed to avoid storing a
    // shifted hour, and LOCALTIMESTAMP gives PostgreSQL a value without a time zone.
    QTest::newRow("getdate") << u"INSERT INTO LOG (TARIH) VALUES (GETDATE())"_s
                             << u"INSERT INTO LOG (TARIH) VALUES (datetime('now','localtime'))"_s
                             << u"INSERT INTO LOG (TARIH) VALUES (LOCALTIMESTAMP)"_s;
    // CHARINDEX takes the sought text first, instr and strpos take it second, so the arguments
    // change places. For the code 02 the text ',02,' is found in ',01,02,' at position 4. The
    // commas inside the literals must not split the arguments.
    QTest::newRow("charindex")
        << u"SELECT SUBEID FROM SUBELER WHERE CHARINDEX(','+SUBEKODU+',', ',01,02,')>0"_s
        << u"SELECT SUBEID FROM SUBELER WHERE instr(',01,02,', ','||SUBEKODU||',')>0"_s
        << u"SELECT SUBEID FROM SUBELER WHERE strpos(',01,02,', ','||SUBEKODU||',')>0"_s;
    // The third argument is a start position, for which the two-argument instr and strpos have no
    // place. Dropping it would give other results, so the call is refused.
    QTest::newRow("charindex_start") << u"SELECT CHARINDEX('a', B, 3) FROM T"_s
                                     << u"!CHARINDEX with 3"_s << u"!CHARINDEX with 3"_s;
    // LEN does not count trailing blanks but length does, hence the rtrim: 'AB ' gives 2 and not
    // 3. The ISNULL inside the second call is translated as well.
    QTest::newRow("len")
        << u"SELECT LEN(KODU) FROM T WHERE LEN(ISNULL(ADI,'')) > 4"_s
        << u"SELECT length(rtrim(KODU)) FROM T WHERE length(rtrim(IFNULL(ADI,''))) > 4"_s
        << u"SELECT length(rtrim(KODU)) FROM T WHERE length(rtrim(COALESCE(ADI,''))) > 4"_s;
    // Style 8 is the time as hours, minutes and seconds, so 10:30:00 cut to five characters is
    // '10:30'. PostgreSQL needs the cast first because to_char wants a timestamp, not text.
    QTest::newRow("convert_time")
        << u"SELECT * FROM GIRIS WHERE  ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)>= '10:30')"_s
        << u"SELECT * FROM GIRIS WHERE  ( substr(strftime('%H:%M:%S', SAAT),1,5)>= '10:30')"_s
        << u"SELECT * FROM GIRIS WHERE  ( SUBSTRING(to_char(CAST(SAAT AS TIMESTAMP), 'HH24:MI:SS'),1,5)>= '10:30')"_s;
    QTest::newRow("convert_date")
        << u"SELECT * FROM GIRIS WHERE CAST(CONVERT(NVARCHAR(10),[TARIH],126) AS DATETIME) = '2026-03-05'"_s
        << u"SELECT * FROM GIRIS WHERE datetime(date([TARIH])) = '2026-03-05'"_s
        << u"SELECT * FROM GIRIS WHERE CAST(to_char(CAST(\"tarih\" AS TIMESTAMP), 'YYYY-MM-DD') AS TIMESTAMP) = '2026-03-05'"_s;
    // The length in CONVERT cuts the text. CAST to TEXT on SQLite does not, so substr does it
    // there. The result counts as text, which turns the '+' before KODU into '||'.
    QTest::newRow("convert_plain")
        << u"SELECT CONVERT(NVARCHAR(10), ID) + KODU, CONVERT(INT, '5') FROM T"_s
        << u"SELECT substr(CAST(ID AS TEXT), 1, 10) || KODU, CAST('5' AS INTEGER) FROM T"_s
        << u"SELECT CAST(ID AS VARCHAR(10)) || KODU, CAST('5' AS INTEGER) FROM T"_s;
    // A style without a translation is refused by its number; ignoring it would return the date in
    // another format.
    QTest::newRow("convert_other_style") << u"SELECT CONVERT(NVARCHAR(10), TARIH, 104) FROM T"_s
                                         << u"!CONVERT style 104"_s << u"!CONVERT style 104"_s;
    QTest::newRow("cast_types") << u"SELECT CAST(A AS FLOAT), CAST(B AS NVARCHAR(MAX)) FROM T"_s
                                << u"SELECT CAST(A AS REAL), CAST(B AS TEXT) FROM T"_s
                                << u"SELECT CAST(A AS DOUBLE PRECISION), CAST(B AS TEXT) FROM T"_s;
    // DATEDIFF counts day changes, not spans of 24 hours, so the time is cut off first: from the
    // 5th at 23:00 to the 6th at 01:00 is 1. The later date is the third argument and must come
    // first in the subtraction, or the sign would flip.
    QTest::newRow("datediff")
        << u"SELECT DATEDIFF(d, GIRISTARIHI, CIKISTARIHI) FROM REZ"_s
        << u"SELECT CAST(julianday(date(CIKISTARIHI)) - julianday(date(GIRISTARIHI)) AS INTEGER) FROM REZ"_s
        << u"SELECT (CAST(CIKISTARIHI AS DATE) - CAST(GIRISTARIHI AS DATE)) FROM REZ"_s;
    // The Jet spelling puts the unit in quotes; it is read as the same unit and leads to the same
    // text.
    QTest::newRow("datediff_jet")
        << u"SELECT DATEDIFF('d', A, B) FROM T"_s
        << u"SELECT CAST(julianday(date(B)) - julianday(date(A)) AS INTEGER) FROM T"_s
        << u"SELECT (CAST(B AS DATE) - CAST(A AS DATE)) FROM T"_s;
    QTest::newRow("datediff_month")
        << u"SELECT DATEDIFF(m, A, B) FROM T"_s << u"!DATEDIFF unit m"_s << u"!DATEDIFF unit m"_s;
    // strftime returns text, and SQLite does not treat the text '2026' as equal to the number 2026
    // in this comparison, so the year is cast to a number. PostgreSQL's EXTRACT is cast to the
    // same type.
    QTest::newRow("year")
        << u"SELECT * FROM VW_EFATURA WHERE YEAR(TARIH) = 2026"_s
        << u"SELECT * FROM VW_EFATURA WHERE CAST(strftime('%Y', TARIH) AS INTEGER) = 2026"_s
        << u"SELECT * FROM VW_EFATURA WHERE CAST(EXTRACT(YEAR FROM CAST(TARIH AS TIMESTAMP)) AS INTEGER) = 2026"_s;
    QTest::newRow("reverse") << u"SELECT REVERSE('ABC.TXT') AS DOSYAAD"_s
                             << u"SELECT REVERSE('ABC.TXT') AS DOSYAAD"_s
                             << u"SELECT REVERSE('ABC.TXT') AS DOSYAAD"_s;
    // This owner-qualified function is known by name and loses its owner. The next row shows what
    // happens to one that is not known.
    QTest::newRow("engcapital") << u"SELECT dbo.ENGCAPITAL(TR) FROM LANGDICT"_s
                                << u"SELECT engcapital(TR) FROM LANGDICT"_s
                                << u"SELECT engcapital(TR) FROM LANGDICT"_s;
    // An unknown function of the server is refused with its name as written, brackets included, so
    // the message can be matched to the statement.
    QTest::newRow("user_function")
        << u"SELECT [dbo].[FN_READEXEINI]('HOTEL', 'EFatura', 'X')"_s
        << u"!function [dbo].[FN_READEXEINI]"_s << u"!function [dbo].[FN_READEXEINI]"_s;

    // '+' between texts and numbers
    QTest::newRow("concat_branch") << u"SELECT SUBEKODU+' '+SUBEADI FROM SUBELER "_s
                                   << u"SELECT SUBEKODU||' '||SUBEADI FROM SUBELER "_s
                                   << u"SELECT SUBEKODU||' '||SUBEADI FROM SUBELER "_s;
    QTest::newRow("concat_empty_literal") << u"SELECT A.ADI+''+A.SOYADI AS ISIM FROM KISI A"_s
                                          << u"SELECT A.ADI||''||A.SOYADI AS ISIM FROM KISI A"_s
                                          << u"SELECT A.ADI||''||A.SOYADI AS ISIM FROM KISI A"_s;
    QTest::newRow("concat_isnull")
        << u"SELECT ISNULL(ADRES1, '') + ' ' + ISNULL(ADRES2, '') AS ADRES FROM SUBELER"_s
        << u"SELECT IFNULL(ADRES1, '') || ' ' || IFNULL(ADRES2, '') AS ADRES FROM SUBELER"_s
        << u"SELECT COALESCE(ADRES1, '') || ' ' || COALESCE(ADRES2, '') AS ADRES FROM SUBELER"_s;
    // There is no literal directly beside '+'. ISNULL counts as text because of its text fallback,
    // with or without N, and RTRIM returns text, which is enough even though D is a bare column.
    QTest::newRow("concat_text_functions")
        << u"SELECT ISNULL(A, '') + ISNULL(B, N''), RTRIM(C) + D FROM T"_s
        << u"SELECT IFNULL(A, '') || IFNULL(B, ''), RTRIM(C) || D FROM T"_s
        << u"SELECT COALESCE(A, '') || COALESCE(B, ''), RTRIM(C) || D FROM T"_s;
    // The type of a parenthesised group is carried outwards: the group is text because of ' ', so
    // the '+' after it also becomes '||'.
    QTest::newRow("concat_parenthesised")
        << u"SELECT (KODU + ' ') + ADI FROM T"_s << u"SELECT (KODU || ' ') || ADI FROM T"_s
        << u"SELECT (KODU || ' ') || ADI FROM T"_s;
    // Number operands keep '+'. Here the fallback of ISNULL is 0, SIRANO has a number beside it,
    // and -1 starts with a sign and not with an operator. With '||' the sum of 5 and 3 would
    // become '53'.
    QTest::newRow("plus_numeric")
        << u"SELECT ISNULL(ONAKIT,0) + ISNULL(OKK,0) FROM FOLYOISL WHERE SIRANO+1 > 2 AND -1 + A < 5"_s
        << u"SELECT IFNULL(ONAKIT,0) + IFNULL(OKK,0) FROM FOLYOISL WHERE SIRANO+1 > 2 AND -1 + A < 5"_s
        << u"SELECT COALESCE(ONAKIT,0) + COALESCE(OKK,0) FROM FOLYOISL WHERE SIRANO+1 > 2 AND -1 + A < 5"_s;
    // translate() gets the statement and no column types. Two bare columns give no hint, so '+'
    // stays as it is; a text literal between them is what marks a concatenation.
    QTest::newRow("plus_columns_unknown")
        << u"SELECT AD + SOYAD FROM T"_s << u"SELECT AD + SOYAD FROM T"_s
        << u"SELECT AD + SOYAD FROM T"_s;
    // The commas of SET separate the expressions: the text in the first must not turn the '+ 1' of
    // the second into a concatenation.
    QTest::newRow("plus_in_set")
        << u"UPDATE T SET AD = AD + ' (eski)', SAYI = SAYI + 1 WHERE ID = 1"_s
        << u"UPDATE T SET AD = AD || ' (eski)', SAYI = SAYI + 1 WHERE ID = 1"_s
        << u"UPDATE T SET AD = AD || ' (eski)', SAYI = SAYI + 1 WHERE ID = 1"_s;

    // Jet spellings of the local-file branches
    QTest::newRow("datevalue") << u"SELECT * FROM PTARIH WHERE TARIH = DATEVALUE('05.03.2026')"_s
                               << u"SELECT * FROM PTARIH WHERE TARIH = '2026-03-05 00:00:00'"_s
                               << u"SELECT * FROM PTARIH WHERE TARIH = '2026-03-05'"_s;
    // The ISO spelling leads to the same literal as the day-first '05.03.2026' above. SQLite gets
    // midnight written out, in the form dateLiteral() gives, so that equal days are equal texts.
    QTest::newRow("datevalue_iso")
        << u"INSERT INTO PTARIH (TARIH) VALUES(DATEVALUE('2026-03-05'))"_s
        << u"INSERT INTO PTARIH (TARIH) VALUES('2026-03-05 00:00:00')"_s
        << u"INSERT INTO PTARIH (TARIH) VALUES('2026-03-05')"_s;
    // The literal is worked out during translation, which is impossible for a column value, so
    // anything but a literal is refused.
    QTest::newRow("datevalue_expression")
        << u"SELECT DATEVALUE(A) FROM T"_s << u"!DATEVALUE of an expression"_s
        << u"!DATEVALUE of an expression"_s;
    // A time alone is stored on the day 1900-01-01, the same form timeLiteral() writes for these
    // two engines. The number 01 passes with its leading zero.
    QTest::newRow("timevalue") << u"UPDATE ERISIM SET SAAT=TIMEVALUE('14:05:00') WHERE USERID=01"_s
                               << u"UPDATE ERISIM SET SAAT='1900-01-01 14:05:00' WHERE USERID=01"_s
                               << u"UPDATE ERISIM SET SAAT='1900-01-01 14:05:00' WHERE USERID=01"_s;
    // Between '#' marks the month comes first, so #03/05/2026# is 5 March, while
    // DATEVALUE('05.03.2026') reads the day first and means the same date. With a time present,
    // PostgreSQL gets the long form too.
    QTest::newRow("jet_date")
        << u"SELECT * FROM LOG WHERE TARIH >= #03/05/2026# AND TARIH < #03/06/2026 14:05:00#"_s
        << u"SELECT * FROM LOG WHERE TARIH >= '2026-03-05 00:00:00' AND TARIH < '2026-03-06 14:05:00'"_s
        << u"SELECT * FROM LOG WHERE TARIH >= '2026-03-05' AND TARIH < '2026-03-06 14:05:00'"_s;
    // Int cuts the time from a Jet date and CDate turns the number back into a date, so the pair
    // is translated as one step. On SQLite datetime(date(x)) ends in 00:00:00, which matches the
    // literal on the right character for character.
    QTest::newRow("jet_pure_date")
        << u"SELECT * FROM GIRIS WHERE CDate(Int([TARIH])) = #03/05/2026#"_s
        << u"SELECT * FROM GIRIS WHERE datetime(date([TARIH])) = '2026-03-05 00:00:00'"_s
        << u"SELECT * FROM GIRIS WHERE date_trunc('day', CAST(\"tarih\" AS TIMESTAMP)) = '2026-03-05'"_s;

    // Statements
    QTest::newRow("insert_select")
        << u"INSERT INTO USERD (KODU, FORM) SELECT KODU, 'F' FROM [USER] WHERE ISNULL(YGRUBU,0)<>0"_s
        << u"INSERT INTO USERD (KODU, FORM) SELECT KODU, 'F' FROM [USER] WHERE IFNULL(YGRUBU,0)<>0"_s
        << u"INSERT INTO USERD (KODU, FORM) SELECT KODU, 'F' FROM \"user\" WHERE COALESCE(YGRUBU,0)<>0"_s;
    // T-SQL allows INTO to be left out; the other two engines require it, so it is added.
    QTest::newRow("insert_without_into")
        << u"INSERT SAYACLAR (TABLENAME, SIRANO) VALUES ('A', 2)"_s
        << u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('A', 2)"_s
        << u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('A', 2)"_s;
    // The optional FROM of a T-SQL DELETE is added for the same reason.
    QTest::newRow("delete_without_from")
        << u"DELETE LANGDICT WHERE TYPE = 1"_s << u"DELETE FROM LANGDICT WHERE TYPE = 1"_s
        << u"DELETE FROM LANGDICT WHERE TYPE = 1"_s;
    // SQLite has no TRUNCATE statement, so the rows are deleted instead. PostgreSQL keeps the
    // original statement.
    QTest::newRow("truncate") << u"TRUNCATE TABLE NEMRASETUP..EFATURA_FIRMA"_s
                              << u"DELETE FROM NEMRASETUP.EFATURA_FIRMA"_s
                              << u"TRUNCATE TABLE nemrasetup.EFATURA_FIRMA"_s;
    // The target moves from the middle of the SELECT to the front as CREATE TABLE ... AS. TOP 0
    // becomes LIMIT 0 at the end, so the new table gets the columns and no rows.
    QTest::newRow("select_into")
        << u"SELECT TOP 0 * INTO EFATURA_FIRMA_tmp_05_03_2026_10_00_00 FROM EFATURA_FIRMA"_s
        << u"CREATE TABLE EFATURA_FIRMA_tmp_05_03_2026_10_00_00 AS SELECT * FROM EFATURA_FIRMA LIMIT 0"_s
        << u"CREATE TABLE EFATURA_FIRMA_tmp_05_03_2026_10_00_00 AS SELECT * FROM EFATURA_FIRMA LIMIT 0"_s;
    // The SELECT behind AS is translated like any other, including its names and its hint, while
    // the text in front of it keeps its blanks and line end.
    QTest::newRow("create_view")
        << u" CREATE VIEW LOGLISTESI AS \r\n SELECT LOGID,[USER] AS KULLANICI FROM [LOG] WITH(NOLOCK) "_s
        << u" CREATE VIEW LOGLISTESI AS \r\n SELECT LOGID,[USER] AS KULLANICI FROM [LOG] "_s
        << u" CREATE VIEW LOGLISTESI AS \r\n SELECT LOGID,\"user\" AS KULLANICI FROM \"log\" "_s;
    QTest::newRow("drop_view") << u"DROP VIEW LOGLISTESI"_s << u"DROP VIEW LOGLISTESI"_s
                               << u"DROP VIEW LOGLISTESI"_s;

    // DDL
    QTest::newRow("create_company_table")
        << u" CREATE TABLE [dbo].[SIRKETLER] ( \t[SIRKETID] [int] IDENTITY(1,1) NOT NULL,\t[SIRKETADI] [nvarchar](50) NULL,        \t[SIRKETCS] [nvarchar](500) NULL,         ) ON [PRIMARY] "_s
        << u" CREATE TABLE [SIRKETLER] ( \t[SIRKETID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\t[SIRKETADI] TEXT NULL,        \t[SIRKETCS] TEXT NULL) "_s
        << u" CREATE TABLE \"sirketler\" ( \t\"sirketid\" INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,\t\"sirketadi\" VARCHAR(50) NULL,        \t\"sirketcs\" VARCHAR(500) NULL) "_s;
    // SQLite generates keys with AUTOINCREMENT on an INTEGER PRIMARY KEY column and nowhere else,
    // so the column becomes the primary key though the source declares none. PostgreSQL's identity
    // needs no key and gets none. The filegroup at the end is dropped.
    QTest::newRow("create_key_table")
        << u"CREATE TABLE [dbo].[GIRIS] ( GIRISID INT IDENTITY(1,1) NOT NULL ) ON [PRIMARY] "_s
        << u"CREATE TABLE [GIRIS] ( GIRISID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL ) "_s
        << u"CREATE TABLE \"giris\" ( GIRISID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL ) "_s;
    // One column per type. Text lengths stay on PostgreSQL and go on SQLite. BIT becomes SMALLINT
    // because a PostgreSQL boolean would not take the 0 and 1 that booleanLiteral() writes.
    // Defaults are translated inside their parentheses, in either case, and the collation is
    // dropped.
    QTest::newRow("create_types")
        << u"CREATE TABLE T (A BIT NULL, B NTEXT, C IMAGE, D DATETIME, E FLOAT, F UNIQUEIDENTIFIER NOT NULL DEFAULT (newid()), G DECIMAL(18,2), H MONEY, I SMALLINT, J TINYINT, K NVARCHAR(MAX), L datetime NOT NULL default (getdate()), M NVarChar (20) COLLATE Turkish_CI_AS)"_s
        << u"CREATE TABLE T (A INTEGER NULL, B TEXT, C BLOB, D DATETIME, E REAL, F TEXT NOT NULL DEFAULT ((hex(randomblob(4))||'-'||hex(randomblob(2))||'-'||hex(randomblob(2))||'-'||hex(randomblob(2))||'-'||hex(randomblob(6)))), G NUMERIC, H NUMERIC, I INTEGER, J INTEGER, K TEXT, L DATETIME NOT NULL default (datetime('now','localtime')), M TEXT)"_s
        << u"CREATE TABLE T (A SMALLINT NULL, B TEXT, C BYTEA, D TIMESTAMP, E DOUBLE PRECISION, F VARCHAR(38) NOT NULL DEFAULT (upper(CAST(gen_random_uuid() AS TEXT))), G NUMERIC(18,2), H NUMERIC(19,4), I SMALLINT, J SMALLINT, K TEXT, L TIMESTAMP NOT NULL default (LOCALTIMESTAMP), M VARCHAR(20))"_s;
    // On SQLite the identity column is already the primary key and a table can have one, so the
    // constraint goes together with the comma before it. PostgreSQL keeps the constraint but loses
    // CLUSTERED, ASC, the option list and both filegroups.
    QTest::newRow("create_setup_table_with_key")
        << u"CREATE TABLE NEMRASETUP..[RT_USERRIGHTS]( [RT_USERRIGHTSID] int IDENTITY(1,1) NOT NULL, [USERCODE] nvarchar(50) NULL, CONSTRAINT [PK_RT_USERRIGHTS] PRIMARY KEY CLUSTERED ( [RT_USERRIGHTSID] ASC )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]) ON [PRIMARY]"_s
        << u"CREATE TABLE NEMRASETUP.[RT_USERRIGHTS]( [RT_USERRIGHTSID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [USERCODE] TEXT NULL)"_s
        << u"CREATE TABLE nemrasetup.\"rt_userrights\"( \"rt_userrightsid\" INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, \"usercode\" VARCHAR(50) NULL, CONSTRAINT \"pk_rt_userrights\" PRIMARY KEY ( \"rt_userrightsid\"))"_s;
    // Here the key is another column. SQLite would need two primary keys, the generated one and
    // KODU, so it refuses; PostgreSQL accepts an identity column beside a separate key.
    QTest::newRow("create_table_key_beside_identity")
        << u"CREATE TABLE T (ID INT IDENTITY(1,1), KODU NVARCHAR(10) NOT NULL, CONSTRAINT PK_T PRIMARY KEY (KODU))"_s
        << u"!PRIMARY KEY beside an IDENTITY column"_s
        << u"CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, KODU VARCHAR(10) NOT NULL, CONSTRAINT PK_T PRIMARY KEY (KODU))"_s;
    // The first COUNTER is the column's name and the second its type, so position decides. TEXT
    // with a length is a bounded text, with or without a blank before the parenthesis, and TEXT
    // without one is unbounded.
    QTest::newRow("create_jet_address_book")
        << u"CREATE TABLE REHBER (COUNTER COUNTER, [NOT] TEXT(255), ADISOYADI TEXT (50), NOTLAR TEXT, FIRMAID INTEGER)"_s
        << u"CREATE TABLE REHBER (COUNTER INTEGER PRIMARY KEY AUTOINCREMENT, [NOT] TEXT, ADISOYADI TEXT, NOTLAR TEXT, FIRMAID INTEGER)"_s
        << u"CREATE TABLE REHBER (COUNTER INTEGER GENERATED BY DEFAULT AS IDENTITY, \"not\" VARCHAR(255), ADISOYADI VARCHAR(50), NOTLAR TEXT, FIRMAID INTEGER)"_s;
    // An unknown type must be refused and not passed through: SQLite accepts almost any word as a
    // type, so the table would be created without a warning.
    QTest::newRow("create_unknown_type")
        << u"CREATE TABLE T (A SQL_VARIANT)"_s << u"!data type SQL_VARIANT"_s
        << u"!data type SQL_VARIANT"_s;
    // The two blanks after ADD become one, because the column definition is written anew. The
    // blanks before ADD in the next row are kept.
    QTest::newRow("alter_add") << u"ALTER TABLE [USER] ADD  [MASRAFMERKEZLERI] NVARCHAR(500)"_s
                               << u"ALTER TABLE [USER] ADD [MASRAFMERKEZLERI] TEXT"_s
                               << u"ALTER TABLE \"user\" ADD \"masrafmerkezleri\" VARCHAR(500)"_s;
    QTest::newRow("alter_add_language")
        << u"ALTER TABLE LANGDICT\r  ADD [EN] NVARCHAR(500) NULL"_s
        << u"ALTER TABLE LANGDICT\r  ADD [EN] TEXT NULL"_s
        << u"ALTER TABLE LANGDICT\r  ADD \"en\" VARCHAR(500) NULL"_s;
    // The default has to survive the change of type: SQLite refuses to add a NOT NULL column
    // without a default that is not null.
    QTest::newRow("alter_add_bit_default")
        << u"ALTER TABLE OTEL ADD EFATURA_SUBEDENOKU bit NOT NULL DEFAULT 0"_s
        << u"ALTER TABLE OTEL ADD EFATURA_SUBEDENOKU INTEGER NOT NULL DEFAULT 0"_s
        << u"ALTER TABLE OTEL ADD EFATURA_SUBEDENOKU SMALLINT NOT NULL DEFAULT 0"_s;
    QTest::newRow("alter_add_jet") << u"ALTER TABLE [USER] ADD COLUMN KVS SMALLINT "_s
                                   << u"ALTER TABLE [USER] ADD COLUMN KVS INTEGER "_s
                                   << u"ALTER TABLE \"user\" ADD COLUMN KVS SMALLINT "_s;
    // SQLite cannot add a primary key column to an existing table, and its generated keys need
    // one. PostgreSQL can add an identity column later.
    QTest::newRow("alter_add_counter")
        << u"ALTER TABLE [USER] ADD COLUMN USERID COUNTER "_s
        << u"!IDENTITY column added by ALTER TABLE"_s
        << u"ALTER TABLE \"user\" ADD COLUMN USERID INTEGER GENERATED BY DEFAULT AS IDENTITY "_s;
    // IDENTITY may follow NOT NULL. The order of the two is kept, and the start and step in
    // parentheses are not carried over.
    QTest::newRow("alter_add_identity")
        << u"ALTER TABLE [USER] ADD USERID int NOT NULL IDENTITY (1, 1)"_s
        << u"!IDENTITY column added by ALTER TABLE"_s
        << u"ALTER TABLE \"user\" ADD USERID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY"_s;
    // T-SQL states type and nullability together, and a column altered without either word becomes
    // nullable. PostgreSQL needs a separate action for each, so DROP NOT NULL is added although
    // the source does not mention null.
    QTest::newRow("alter_column")
        << u"ALTER TABLE FORMLAR ALTER COLUMN TABSQL NVARCHAR(250)"_s << u"!ALTER COLUMN"_s
        << u"ALTER TABLE FORMLAR ALTER COLUMN TABSQL TYPE VARCHAR(250), ALTER COLUMN TABSQL DROP NOT NULL"_s;
    // With NOT NULL written, the second action is SET instead of DROP.
    QTest::newRow("alter_column_not_null")
        << u"ALTER TABLE [FATURA] ALTER COLUMN [UUID] uniqueidentifier NOT NULL "_s
        << u"!ALTER COLUMN"_s
        << u"ALTER TABLE \"fatura\" ALTER COLUMN \"uuid\" TYPE VARCHAR(38), ALTER COLUMN \"uuid\" SET NOT NULL "_s;
    // T-SQL writes ADD once for a list of constraints, PostgreSQL wants it before each, so the
    // second CONSTRAINT gets its own ADD. NOCHECK, the clustering words and the filegroups are
    // dropped.
    QTest::newRow("alter_add_constraint")
        << u"ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [PK_T] PRIMARY KEY  CLUSTERED \t( [ID] )  ON [PRIMARY] ,\tCONSTRAINT [IX_T] UNIQUE  NONCLUSTERED \t(\t\t[ID] \t)  ON [PRIMARY] "_s
        << u"!ALTER TABLE ADD CONSTRAINT"_s
        << u"ALTER TABLE \"t\" ADD CONSTRAINT \"pk_t\" PRIMARY KEY \t( \"id\" ), ADD CONSTRAINT \"ix_t\" UNIQUE \t(\t\t\"id\" \t) "_s;
    // The option makes SQL Server skip a duplicate row with a warning. It has no counterpart
    // inside the index, so the index stays unique and a duplicate is an error on the other
    // engines; code that inserts has to expect that.
    QTest::newRow("unique_index_ignore_dup")
        << u"CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r    WITH (IGNORE_DUP_KEY = ON);"_s
        << u"CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR]);"_s
        << u"CREATE UNIQUE INDEX LANGDICT_IDX ON \"langdict\" (\"appname\",\"type\",\"tr\");"_s;
    // The schema changes places on SQLite: an index lives in the file of its table, so the prefix
    // stands before the index name and is not allowed before the table. PostgreSQL wants it before
    // the table.
    QTest::newRow("index_in_setup")
        << u"CREATE INDEX IDX_EFATURA_FIRMA_VDNO ON NEMRASETUP..EFATURA_FIRMA (VDNO)"_s
        << u"CREATE INDEX NEMRASETUP.IDX_EFATURA_FIRMA_VDNO ON EFATURA_FIRMA (VDNO)"_s
        << u"CREATE INDEX IDX_EFATURA_FIRMA_VDNO ON nemrasetup.EFATURA_FIRMA (VDNO)"_s;
    // Statements about whole databases or procedures are refused by their leading words. The
    // spacing of the source does not matter, as "ALTER  DATABASE" in the next row shows.
    QTest::newRow("create_database") << u"CREATE DATABASE [NEMRASETUP] COLLATE Turkish_CI_AS"_s
                                     << u"!CREATE DATABASE"_s << u"!CREATE DATABASE"_s;
    QTest::newRow("alter_database") << u"ALTER  DATABASE [NEMRASETUP] SET RECOVERY SIMPLE"_s
                                    << u"!ALTER DATABASE"_s << u"!ALTER DATABASE"_s;
    QTest::newRow("drop_procedure")
        << u" DROP PROCEDURE [dbo].[SPREADID2]"_s << u"!DROP PROCEDURE"_s << u"!DROP PROCEDURE"_s;

    // What only SQL Server has
    QTest::newRow("sysdatabases")
        << u"SELECT TOP 1000 name FROM sysdatabases WHERE name NOT IN ('MASTER','MODEL','MSDB','TEMPDB','PUBS','TEMPDB')"_s
        << u"!sysdatabases"_s << u"!sysdatabases"_s;
    // Two constructs are unsupported here, the catalog table and OBJECT_ID. The expected error
    // names the table, which comes first in the text.
    QTest::newRow("sysobjects")
        << u"select * from sysobjects where id = object_id(N'[dbo].[T]') and OBJECTPROPERTY(id, N'IsUserTable') = 1"_s
        << u"!sysobjects"_s << u"!sysobjects"_s;
    QTest::newRow("sys_columns")
        << u"SELECT COUNT(*) FROM sys.columns WHERE Name = N'X' AND OBJECT_ID = OBJECT_ID(N'T')"_s
        << u"!sys.columns"_s << u"!sys.columns"_s;
    QTest::newRow("information_schema")
        << u"SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS IC WHERE TABLE_NAME = 'T' AND COLUMN_NAME = 'C'"_s
        << u"!INFORMATION_SCHEMA.COLUMNS"_s << u"!INFORMATION_SCHEMA.COLUMNS"_s;
    QTest::newRow("object_id") << u"SELECT OBJECT_ID( 'QMUH_FATURA' )"_s << u"!OBJECT_ID()"_s
                               << u"!OBJECT_ID()"_s;
    // The refusal also comes from inside a call that is itself translatable, and it does not
    // depend on the case of object_id.
    QTest::newRow("object_id_in_isnull")
        << u"SELECT ISNULL(object_id(N'NEMRASETUP.DBO.LANGCODE'),0) "_s << u"!OBJECT_ID()"_s
        << u"!OBJECT_ID()"_s;
    QTest::newRow("exec") << u"EXEC DBO.[SP_REZKISI_PFOLYOTURID_UPD]"_s << u"!EXEC"_s << u"!EXEC"_s;
    // GO is a word of the client tools, not of SQL. Behind a statement it reads as the start of a
    // second one; alone, as in the next row, it is named itself.
    QTest::newRow("go") << u"INSERT INTO T VALUES (1)\r\nGO \r\n"_s << u"!several statements"_s
                        << u"!several statements"_s;
    QTest::newRow("go_alone") << u"GO"_s << u"!GO"_s << u"!GO"_s;
    // '#' also opens a Jet date, as in #03/05/2026#. A letter after it makes it the name of a
    // temporary table.
    QTest::newRow("temporary_table") << u"SELECT * INTO #LD FROM LANGDICT"_s
                                     << u"!temporary table #LD"_s << u"!temporary table #LD"_s;
    QTest::newRow("control_flow")
        << u"IF (SELECT COUNT(*) FROM PTARIH)=0 INSERT INTO PTARIH (TARIH) VALUES('x')"_s
        << u"!IF"_s << u"!IF"_s;
    // No semicolon separates the two, so the second SELECT itself has to reveal that another
    // statement begins.
    QTest::newRow("several_statements")
        << u"SELECT 1 SELECT 2"_s << u"!several statements"_s << u"!several statements"_s;
    // A server variable has no value on the other engines, so it is refused, not treated as a
    // placeholder. The next row shows that the double '@@' is named in full.
    QTest::newRow("variable") << u"SELECT @ID"_s << u"!variable @ID"_s << u"!variable @ID"_s;
    QTest::newRow("system_variable")
        << u"SELECT @@IDENTITY"_s << u"!@@IDENTITY"_s << u"!@@IDENTITY"_s;
    // Text without a statement is not an error and keeps its blanks.
    QTest::newRow("empty") << u"  "_s << u"  "_s << u"  "_s;
}

// Runs with an empty name map, so a database keeps its own name as schema, lowered on PostgreSQL.
// Renamed databases are checked in databases().
void TstSqlDialect::translate()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    compareTranslation(translated(Engine::SQLite, tsql), sqlite);
    compareTranslation(translated(Engine::PostgreSQL, tsql), postgres);
}

// For SQL Server the text must come back untouched, even when it is one the other engines refuse,
// such as the unterminated literal or @@IDENTITY. An exception here fails the row.
void TstSqlDialect::sqlServerUnchanged()
{
    QFETCH(QString, tsql);
    const vp::sql::Translation t = SqlDialect(Engine::SqlServer).translate(tsql);
    QCOMPARE(t.sql, tsql);
    // The list is empty even for statements that name NEMRASETUP.., unlike on the other engines. A
    // caller cannot use it to learn which databases a SQL Server statement touches.
    QVERIFY(t.databases.isEmpty());
}

void TstSqlDialect::databases_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QStringList>("databases");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");

    // The list holds the names of the source, not the mapped ones, so both engines share one
    // expected list. Two spellings of the same database count once and map to the same target.
    QTest::newRow("mapped_setup")
        << u"SELECT * FROM NEMRASETUP..EFATURA_FIRMA F, nemrasetup.dbo.SIRKETLER S"_s
        << QStringList { u"NEMRASETUP"_s }
        << u"SELECT * FROM SETUP_TEST.EFATURA_FIRMA F, SETUP_TEST.SIRKETLER S"_s
        << u"SELECT * FROM vpt_9_setup.EFATURA_FIRMA F, vpt_9_setup.SIRKETLER S"_s;
    // The order is that of first appearance, subqueries included. STD_REPORTS has no entry in the
    // maps and falls back to its own name, next to a mapped one in the same statement.
    QTest::newRow("unmapped")
        << u"SELECT * FROM STD_REPORTS..RT_REPORTS R WHERE R.GUID IN (SELECT GUID FROM NEMRASETUP..RT_REPORTS)"_s
        << QStringList { u"STD_REPORTS"_s, u"NEMRASETUP"_s }
        << u"SELECT * FROM STD_REPORTS.RT_REPORTS R WHERE R.GUID IN (SELECT GUID FROM SETUP_TEST.RT_REPORTS)"_s
        << u"SELECT * FROM std_reports.RT_REPORTS R WHERE R.GUID IN (SELECT GUID FROM vpt_9_setup.RT_REPORTS)"_s;
    QTest::newRow("none") << u"SELECT * FROM T"_s << QStringList() << u"SELECT * FROM T"_s
                          << u"SELECT * FROM T"_s;
}

void TstSqlDialect::databases()
{
    QFETCH(QString, tsql);
    QFETCH(QStringList, databases);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    // Each engine gets its own map with a different target, so a mix-up between the two would show
    // in the text.
    DatabaseNames liteNames;
    liteNames.targets.insert(u"NEMRASETUP"_s, u"SETUP_TEST"_s);
    DatabaseNames pgNames;
    pgNames.targets.insert(u"NEMRASETUP"_s, u"vpt_9_setup"_s);
    const vp::sql::Translation lite = SqlDialect(Engine::SQLite, liteNames).translate(tsql);
    QCOMPARE(lite.sql, sqlite);
    QCOMPARE(lite.databases, databases);
    const vp::sql::Translation pg = SqlDialect(Engine::PostgreSQL, pgNames).translate(tsql);
    QCOMPARE(pg.sql, postgres);
    QCOMPARE(pg.databases, databases);
}

// The engine travels through the table as an int and is cast back in literals(). The remaining
// columns are the expected literals of the same sample values for each engine.
void TstSqlDialect::literals_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("string");
    QTest::addColumn<QString>("unicodeString");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");

    // The day without separators and the 'T' between day and time are read the same way by SQL
    // Server whatever its language setting. A form with blanks or dashes alone could swap day and
    // month.
    QTest::newRow("sqlserver") << int(Engine::SqlServer) << u"'O''Brien'"_s << u"N'Şükrü'"_s
                               << u"'20260305'"_s << u"'2026-03-05T14:05:09'"_s << u"'14:05:09'"_s;
    // SQLite compares these values as text, so days, date-times and times share one length and
    // layout. '2026-03-05' alone would not equal '2026-03-05 00:00:00'.
    QTest::newRow("sqlite") << int(Engine::SQLite) << u"'O''Brien'"_s << u"'Şükrü'"_s
                            << u"'2026-03-05 00:00:00'"_s << u"'2026-03-05 14:05:09'"_s
                            << u"'1900-01-01 14:05:09'"_s;
    QTest::newRow("postgres") << int(Engine::PostgreSQL) << u"'O''Brien'"_s << u"'Şükrü'"_s
                              << u"'2026-03-05'"_s << u"'2026-03-05 14:05:09'"_s
                              << u"'1900-01-01 14:05:09'"_s;
}

void TstSqlDialect::literals()
{
    QFETCH(int, engine);
    QFETCH(QString, string);
    QFETCH(QString, unicodeString);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    const SqlDialect d(static_cast<Engine>(engine));
    QCOMPARE(d.stringLiteral(u"O'Brien"_s), string);
    // The second argument asks for the N prefix. SQL Server alone writes it; the other engines get
    // the plain literal.
    QCOMPARE(d.stringLiteral(u"Şükrü"_s, true), unicodeString);
    QCOMPARE(d.dateLiteral(QDate(2026, 3, 5)), date);
    QCOMPARE(d.dateTimeLiteral(QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9))), dateTime);
    QCOMPARE(d.timeLiteral(QTime(14, 5, 9)), time);
    // Booleans are numbers on all three engines, matching the number types that BIT columns are
    // translated to.
    QCOMPARE(d.booleanLiteral(true), u"1"_s);
    QCOMPARE(d.booleanLiteral(false), u"0"_s);
    // An invalid date becomes the bare word NULL without quotes, so it can be inserted. In a
    // condition, "= NULL" matches no row.
    QCOMPARE(d.dateLiteral(QDate()), u"NULL"_s);
    QCOMPARE(d.dateTimeLiteral(QDateTime()), u"NULL"_s);
    // A literal the helpers write goes through the translation unchanged.
    const QString sql = u"SELECT 1 WHERE A = "_s + d.stringLiteral(u"a + 'b' TOP 1"_s, true);
    // SQL Server is left out because translate() returns its text as it came. On the others this
    // proves that the literal has no N prefix left to strip and that its '+', doubled quotes and
    // TOP are not read as SQL.
    if (d.engine() != Engine::SqlServer)
        QCOMPARE(d.translate(sql).sql, sql);
}

void TstSqlDialect::quoteName_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("sqlserver") << int(Engine::SqlServer) << u"USER"_s << u"[USER]"_s;
    // Inside brackets a closing bracket is doubled, otherwise the name would end at it: A]B
    // becomes [A]]B].
    QTest::newRow("sqlserver_bracket") << int(Engine::SqlServer) << u"A]B"_s << u"[A]]B]"_s;
    QTest::newRow("sqlite") << int(Engine::SQLite) << u"USER"_s << u"[USER]"_s;
    // SQLite has no way to escape a closing bracket inside brackets, so such a name is put in
    // double quotes instead.
    QTest::newRow("sqlite_bracket") << int(Engine::SQLite) << u"A]B"_s << u"\"A]B\""_s;
    QTest::newRow("postgres") << int(Engine::PostgreSQL) << u"USER"_s << u"\"user\""_s;
    QTest::newRow("postgres_turkish") << int(Engine::PostgreSQL) << u"ADI_İŞ"_s << u"\"adi_İŞ\""_s;
}

void TstSqlDialect::quoteName()
{
    QFETCH(int, engine);
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(SqlDialect(static_cast<Engine>(engine)).quoteName(name), quoted);
}

void TstSqlDialect::engineNames()
{
    // Starts as false so that the first QVERIFY proves the function sets it.
    bool known = false;
    QCOMPARE(vp::sql::engineFromName(u"postgresql"_s, &known), Engine::PostgreSQL);
    QVERIFY(known);
    // Blanks around the name and its case are ignored.
    QCOMPARE(vp::sql::engineFromName(u" SQLite "_s, &known), Engine::SQLite);
    QVERIFY(known);
    QCOMPARE(vp::sql::engineFromName(u"SQL Server"_s, &known), Engine::SqlServer);
    QVERIFY(known);
    // An unknown name still returns SqlServer, so the value alone cannot tell it from a real
    // match. The flag was true from the call before, which shows that it is also written on
    // failure.
    QCOMPARE(vp::sql::engineFromName(u"Oracle"_s, &known), Engine::SqlServer);
    QVERIFY(!known);
    // Each name written by engineName() must be readable again. The flag is left out here, so the
    // parameter is optional.
    for (Engine e : { Engine::SqlServer, Engine::PostgreSQL, Engine::SQLite })
        QCOMPARE(vp::sql::engineFromName(vp::sql::engineName(e)), e);
    DatabaseNames names;
    names.targets.insert(u"NEMRASETUP"_s, u"vpt_1_setup"_s);
    // The map is searched without regard to case: "NemraSetup" finds the entry for NEMRASETUP.
    QCOMPARE(names.target(u"NemraSetup"_s, true), u"vpt_1_setup"_s);
    // Without an entry the name stands for itself, and the flag decides whether it is lowered. The
    // translation gives PostgreSQL lowered names and SQLite unchanged ones.
    QCOMPARE(names.target(u"AUTOLOG"_s, true), u"autolog"_s);
    QCOMPARE(names.target(u"AUTOLOG"_s, false), u"AUTOLOG"_s);
}

// The error has to name what was refused without repeating the statement, since the message may be
// shown or logged.
void TstSqlDialect::errorMessageNamesConstruct()
{
    const QString secret
        = u"INSERT INTO NEMRASETUP.DBO.SIRKETLER (SIRKETCS) SELECT 'Password=gizli' FROM sysobjects"_s;
    try {
        SqlDialect(Engine::SQLite).translate(secret);
        // Reached when nothing was thrown. QFAIL records the failure and leaves the method; it
        // does not raise a DialectError that the handler below could take for the expected one.
        QFAIL("no error");
    } catch (const DialectError &e) {
        // The three-part name before it can be translated and must not be blamed. The comparison
        // is exact here, unlike in compareTranslation().
        QCOMPARE(e.construct(), u"sysobjects"_s);
        QVERIFY(e.message().contains(u"sysobjects"_s));
        // The statement can hold secrets: it is not part of the message.
        QVERIFY(!e.message().contains(u"gizli"_s));
        // The full text stays available through statement(), password included, so a caller that
        // writes it out takes on the duty to protect it.
        QCOMPARE(e.statement(), secret);
    }
}

// Runs the slots with a core application and no window system, which is enough for text checks.
// The include after it brings in the meta-object code, needed because the class with Q_OBJECT is
// declared in a source file.
QTEST_GUILESS_MAIN(TstSqlDialect)
#include "tst_sqldialect.moc"
